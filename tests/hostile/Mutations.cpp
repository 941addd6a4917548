#include "tests/hostile/Mutations.h"

#include <cstdint>
#include <cstdlib>
#include <random>

namespace kf::hostile {

namespace {

// Per kind of structural mutation: beyond this many places, evenly spread ones.
constexpr size_t kMaxPlaces = 48;

const uint64_t kNumberValues[] = {0, ~0ull, 1ull << 31, 1ull << 63};
const char* const kNumberTexts[] = {"0", "-1", "2147483648", "9223372036854775808"};
// A stray continuation byte, a truncated sequence, an overlong "/", an
// encoded UTF-16 surrogate, and bytes no UTF-8 text holds.
const char* const kBadUtf8[] = {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF\xFE"};

std::vector<size_t> Spread(size_t count, size_t max) {
    std::vector<size_t> picks;
    size_t step = count > max ? count / max : 1;
    for (size_t i = 0; i < count; i += step) picks.push_back(i);
    return picks;
}

class TMutator {
public:
    TMutator(const TSeed& seed, size_t randomCount)
        : seed_(seed), random_(static_cast<uint32_t>(std::hash<std::string>{}(seed.Name))), count_(randomCount) {}

    std::vector<TMutant> Run() {
        Add("seed", seed_.Bytes);
        Truncations();
        Numbers();
        Records();
        if (seed_.Text) BadUtf8();
        Random();
        return std::move(out_);
    }

private:
    void Add(std::string label, std::string bytes) { out_.push_back({seed_.Name + ": " + label, std::move(bytes)}); }

    size_t Below(size_t limit) { return limit == 0 ? 0 : std::uniform_int_distribution<size_t>(0, limit - 1)(random_); }

    void Truncations() {
        for (size_t i : Spread(seed_.Boundaries.size(), 4 * kMaxPlaces)) {
            size_t at = seed_.Boundaries[i];
            if (at > 0 && at < seed_.Bytes.size()) Add("cut at " + std::to_string(at), seed_.Bytes.substr(0, at));
            if (at > 1 && at <= seed_.Bytes.size()) Add("cut at " + std::to_string(at - 1), seed_.Bytes.substr(0, at - 1));
        }
        Add("empty", "");
    }

    void Numbers() {
        for (const TNumberField& field : seed_.Numbers) {
            if (field.Offset + field.Width > seed_.Bytes.size()) continue;
            for (uint64_t value : kNumberValues) {
                std::string bytes = seed_.Bytes;
                for (int b = 0; b < field.Width; ++b) {
                    int shift = 8 * (field.BigEndian ? field.Width - 1 - b : b);
                    // 2^63 in a narrower field: its top bit.
                    uint64_t v = field.Width < 8 && value == 1ull << 63 ? 1ull << (8 * field.Width - 1) : value;
                    bytes[field.Offset + b] = static_cast<char>(v >> shift);
                }
                Add("number at " + std::to_string(field.Offset) + " = " + std::to_string(value), bytes);
            }
        }
        if (seed_.Text) TextNumbers();
    }

    void TextNumbers() {
        std::vector<std::pair<size_t, size_t>> runs;
        const std::string& s = seed_.Bytes;
        for (size_t i = 0; i < s.size();) {
            if (s[i] < '0' || s[i] > '9') {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
            runs.emplace_back(i, end - i);
            i = end;
        }
        for (size_t r : Spread(runs.size(), kMaxPlaces / 6))
            for (const char* text : kNumberTexts) {
                std::string bytes = s;
                bytes.replace(runs[r].first, runs[r].second, text);
                Add("number at " + std::to_string(runs[r].first) + " = " + text, bytes);
            }
    }

    void Records() {
        const auto& records = seed_.Records;
        for (size_t r : Spread(records.size(), kMaxPlaces)) {
            auto [at, length] = records[r];
            if (at + length > seed_.Bytes.size()) continue;
            std::string record = seed_.Bytes.substr(at, length);
            std::string deleted = seed_.Bytes, doubled = seed_.Bytes;
            deleted.erase(at, length);
            doubled.insert(at, record);
            Add("record " + std::to_string(r) + " deleted", deleted);
            Add("record " + std::to_string(r) + " doubled", doubled);
        }
    }

    void BadUtf8() {
        for (size_t r : Spread(seed_.Records.size(), kMaxPlaces / 4))
            for (const char* bad : kBadUtf8) {
                std::string bytes = seed_.Bytes;
                size_t at = seed_.Records[r].first + Below(seed_.Records[r].second);
                bytes.insert(at, bad);
                Add("bad UTF-8 at " + std::to_string(at), bytes);
            }
    }

    void Random() {
        const size_t size = seed_.Bytes.size();
        if (size == 0) return;
        for (size_t i = 0; i < count_; ++i) {
            size_t at = Below(size);
            Add("random cut at " + std::to_string(at), seed_.Bytes.substr(0, at));
        }
        for (size_t i = 0; i < count_; ++i) {
            std::string bytes = seed_.Bytes;
            std::string label = "bits flipped at";
            for (size_t flips = 1 + Below(3); flips > 0; --flips) {
                size_t at = Below(size);
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << Below(8)));
                label += " " + std::to_string(at);
            }
            Add(label, bytes);
        }
        // A lone UTF-16 surrogate where the seed keeps UTF-16 text.
        for (size_t i = 0; !seed_.Text && i < count_ / 4 && size > 1; ++i) {
            std::string bytes = seed_.Bytes;
            size_t at = Below(size - 1) & ~size_t(1);
            bytes[at] = '\x00', bytes[at + 1] = '\xD8';
            Add("lone surrogate at " + std::to_string(at), bytes);
        }
    }

    const TSeed& seed_;
    std::mt19937 random_;
    size_t count_;
    std::vector<TMutant> out_;
};

}  // namespace

TSeed TextSeed(std::string name, std::string bytes) {
    TSeed seed{std::move(name), std::move(bytes)};
    seed.Text = true;
    for (size_t start = 0; start < seed.Bytes.size();) {
        size_t end = seed.Bytes.find('\n', start);
        end = end == std::string::npos ? seed.Bytes.size() : end + 1;
        seed.Records.emplace_back(start, end - start);
        seed.Boundaries.push_back(end);
        start = end;
    }
    return seed;
}

std::vector<TMutant> Mutate(const TSeed& seed, size_t randomCount) { return TMutator(seed, randomCount).Run(); }

size_t RandomMutationCount(size_t defaultCount) {
    const char* scale = std::getenv("KF_HOSTILE_SCALE");
    long factor = scale ? std::strtol(scale, nullptr, 10) : 1;
    return defaultCount * static_cast<size_t>(factor > 0 ? factor : 1);
}

}  // namespace kf::hostile
