#pragma once
// Hostile inputs made from valid seeds by a fixed, seeded set of mutations:
// truncation at every structural boundary and at random points, bit flips,
// length and count fields set to 0, -1, 2^31 and 2^63, invalid UTF-8 and
// UTF-16, and duplicated or deleted lines or records. The same seed gives
// the same inputs on every run.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kf::hostile {

// A binary length or count: its offset and width in bytes (2, 4 or 8).
struct TNumberField {
    size_t Offset;
    int Width;
    bool BigEndian = false;
};

struct TSeed {
    TSeed(std::string name, std::string bytes) : Name(std::move(name)), Bytes(std::move(bytes)) {}
    std::string Name;
    std::string Bytes;
    // Offsets where a structure ends: each is a truncation point.
    std::vector<size_t> Boundaries;
    std::vector<TNumberField> Numbers;
    // Whole records (offset, length) to duplicate and delete.
    std::vector<std::pair<size_t, size_t>> Records;
    // Text seeds: numbers in the text are replaced, lines are the records
    // and their ends the boundaries, invalid UTF-8 is put into lines.
    bool Text = false;
};

// A text seed: its lines (ended by LF) as records and boundaries.
TSeed TextSeed(std::string name, std::string bytes);

struct TMutant {
    std::string Label;
    std::string Bytes;
};

// The seed itself first, then its mutants. Random mutations (random
// truncations and bit flips) come RandomCount times each.
std::vector<TMutant> Mutate(const TSeed& seed, size_t randomCount);

// How many random mutations of each kind a seed gets: Default, times the
// environment variable KF_HOSTILE_SCALE when it is set (the longer run of
// bench/hostile_inputs.sh).
size_t RandomMutationCount(size_t defaultCount);

// Piece written Count times over: the long inputs of the size tests.
inline std::string Repeat(const std::string& piece, int count) {
    std::string text;
    text.reserve(piece.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

}  // namespace kf::hostile
