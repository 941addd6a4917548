#include "engine/records/ProductRecordPlaces.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/records/NativeLog.h"
#include "engine/records/StateFile.h"
#include "engine/records/TrustedDeletion.h"
#include "engine/records/UndoRecordPlace.h"

#include <algorithm>
#include <optional>

namespace kf {

namespace {

constexpr std::wstring_view kPlacesVariable = L"VRYN_NATIVELOGSETS";
constexpr std::wstring_view kPlacesContext = L"Native Log Places";
constexpr std::wstring_view kCountsVariable = L"VRYN_NATIVELOGCOUNTS";

std::vector<std::wstring> RegisteredPlaces() { return FromCommaText(GetScriptVariable(kPlacesVariable)); }

bool Holds(const std::vector<std::wstring>& places, const std::wstring& base) {
    return std::any_of(places.begin(), places.end(), [&](const std::wstring& place) { return SameText(place, base); });
}

}  // namespace

void RegisterRecordPlaces() {
    std::vector<std::wstring> places = RegisteredPlaces();
    for (const std::wstring& base : UndoRecordPlace().RunPlaces()) {
        std::erase_if(places, [&](const std::wstring& place) { return SameText(place, base); });
        places.push_back(base);
    }
    if (places.size() >= 2) {
        SetScriptVariable(kPlacesVariable, ToCommaText(places), kPlacesContext);
        AddPersistentVariable(kPlacesVariable);
    }
}

void RegisterEntryCounts() {
    std::vector<std::wstring> counts;
    for (const std::wstring& set : RecordSetsToRemove(UndoRecordPlace().Base())) {
        counts.push_back(set);
        counts.push_back(IntToText(static_cast<long long>(NativeLogEntryCount(set))));
    }
    SetScriptVariable(kCountsVariable, ToCommaText(counts), kPlacesContext);
    AddPersistentVariable(kCountsVariable);
}

std::optional<size_t> RegisteredEntryCount(const std::wstring& base) {
    const std::vector<std::wstring> counts = FromCommaText(GetScriptVariable(kCountsVariable));
    for (size_t i = 0; i + 1 < counts.size(); i += 2) {
        long long count = 0;
        if (SameText(counts[i], base) && TryTextToInt(counts[i + 1], count) && count >= 0)
            return static_cast<size_t>(count);
    }
    return std::nullopt;
}

std::vector<std::wstring> RecordSetsToRemove(const std::wstring& base) {
    std::vector<std::wstring> places = RegisteredPlaces();
    if (places.size() < 2 || !Holds(places, base)) return {base};
    // A place listed twice (a state file edited or damaged) is one record:
    // replayed twice, it would lower a count or take out a text twice.
    std::vector<std::wstring> once;
    for (const std::wstring& place : places)
        if (!Holds(once, place)) once.push_back(place);
    return once;
}

bool DropRemovedRecordSets(const std::vector<std::wstring>& sets) {
    if (sets.size() < 2) return false;
    const std::wstring own = UndoRecordPlace().ProductBase();
    for (const std::wstring& base : sets) {
        if (SameText(base, own)) continue;
        for (const std::wstring& file : NativeLogFileNames(base)) DeleteTrustedFile(file, TFolderOwner::Script);
    }
    if (ScriptVariableExists(kPlacesVariable)) SetScriptVariable(kPlacesVariable, L"", kPlacesContext);
    return Holds(sets, own);
}

}  // namespace kf
