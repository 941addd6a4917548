#pragma once
// What an HTTP answer says of the document a download fetches: the version
// it is, the address it came from, its whole length, and whether its body
// is the document's bytes as they are. A field that an answer may carry
// once says nothing when it comes twice: which of the two holds is
// anyone's guess.
#include <cstdint>
#include <optional>
#include <string>

#include "net/HttpProt.h"

namespace kf {

// The value of a field an answer carries once at the most: empty when it
// has none, nullopt when it has several.
std::optional<std::wstring> SingleField(const THttpCli& http, const wchar_t* name);
// Whether the body comes in a content coding. None is asked for, and stored
// as it comes it would be other bytes than the document's.
bool Coded(const THttpCli& http);
// What tells one version of the document from another: its strong entity
// tag, else the date of its last change when it has no tag at all and the
// answer was sent at least a second later (the document could have changed
// again within that second and kept its date); empty otherwise. A weak
// tag ("W/") cannot ask for a range, anything else that is not a quoted
// tag (a lower-case "w/", a bare word) is no tag, and the date beside
// either may not ask either: a changed document can keep its date.
std::wstring Validator(const THttpCli& http);
// Whether a 206 is of the version its request's "If-Range" named: it
// carries that validator itself, once (the tag as it stands, or the date
// and no tag). One that names none has not said it met the condition.
bool OfTheVersion(const THttpCli& http, const std::wstring& validator);
// The address of the document an answer came from, after its redirects,
// without the credentials it may hold.
std::wstring AnswerAddress(const THttpCli& http);
// The document's whole length as an answer names it: the length of a 200,
// the total of a 206's one range; -1 when unknown.
int64_t AnsweredTotal(const THttpCli& http);
// Why a body taken as the whole document, on either road, cannot be vouched
// for as whole; empty when it can. Only a length, or the last chunk read,
// shows its end: a body that only the close ended cannot be told from one
// cut short, nor can one in chunks whose reader hides them (Wine's moniker
// reports complete one that the close cut before its last chunk).
std::wstring BodyDoubt(bool lengthNamed, bool lastChunkRead);

}  // namespace kf
