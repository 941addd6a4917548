#pragma once
// Content codings of the HTTP client: a process-wide registry of the codings
// it knows, and a handler per client that writes the "Accept-Encoding" value
// from them and builds, per response, the chain of decoders that the body
// passes through on its way to the receive stream. Only "identity" and "*"
// are registered, and both pass the bytes through unchanged.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

class TStream;

using TCodingOutput = std::function<void(const char* data, size_t count)>;

class THttpContentCoding {
public:
    explicit THttpContentCoding(TCodingOutput output) : output_(std::move(output)) {}
    virtual ~THttpContentCoding() = default;
    virtual void WriteBuffer(const char* data, size_t count) { output_(data, count); }
    virtual void Complete() {}

protected:
    TCodingOutput output_;
};

struct TContCodingEntry {
    std::wstring Name;
    float Quality;
    std::function<std::unique_ptr<THttpContentCoding>(TCodingOutput)> Create;
};

// The registered codings, in order of registration; created on first use.
std::vector<TContCodingEntry>& ContCodings();
// The last registered coding of that name (without regard to case), or null.
const TContCodingEntry* FindContCoding(std::wstring_view name);

class THttpContCodHandler {
public:
    // Stream gives the owner's receive stream of the moment (may be null);
    // Output is told of every block after it was written.
    THttpContCodHandler(std::function<TStream*()> stream, TCodingOutput output);
    ~THttpContCodHandler();

    bool Enabled = false;
    bool UseQuality() const { return useQuality_; }
    void SetUseQuality(bool value);
    bool CodingEnabled(std::wstring_view name) const;
    void SetCodingEnabled(std::wstring_view name, bool value);
    float CodingQuality(std::wstring_view name) const;
    void SetCodingQuality(std::wstring_view name, float value);

    // The value of the request's "Accept-Encoding" line; empty for none.
    std::wstring HeaderText();
    // Builds the decoder chain for a response's content encoding; false (and
    // the body passes unchanged) when a coding in it is unknown.
    bool Prepare(std::wstring_view contentEncoding);
    void Write(const char* data, size_t count) { input_(data, count); }
    void Complete();

private:
    struct TItem {
        const TContCodingEntry* Entry;
        bool Enabled = true;
        float Quality;
    };
    TItem* FindItem(std::wstring_view name);
    const TItem* FindItem(std::wstring_view name) const;
    void WriteFinal(const char* data, size_t count);
    void ResetChain();

    std::function<TStream*()> stream_;
    TCodingOutput output_;
    TCodingOutput input_;
    std::vector<TItem> items_;
    std::vector<std::unique_ptr<THttpContentCoding>> chain_;
    std::wstring header_;
    bool recalc_ = true;
    bool useQuality_ = false;
};

}  // namespace kf
