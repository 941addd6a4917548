#pragma once
// The values the process must not show to whoever reads what it writes
// (the trace, Windows Installer's log), looked for wherever they stand: a
// variable copied from one ("X=$MYPASS$") or a value that holds one shows
// no more of it than the variable it came from. A value is a secret by
// what it is, whatever the name of the variable that holds it: a password
// a command takes, the text of a page's password field, the pieces of one
// that a text command split or kept, each value the command line gave, since a name does not tell whether its value is a
// secret; of the command line's, those too short or too common to be one
// (under four characters, "TRUE", "FALSE", a full path) are masked only
// after their own names, and of an address only the credentials it
// carries are looked for.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

class TSecretValues {
public:
    // A value given on the command line: looked for unless it is shorter
    // than four characters, a flag ("TRUE", "FALSE") or a full path; of an
    // address ("scheme://"), only its credentials ("user:password@").
    void AddCommandLineValue(std::wstring_view value);
    // The credentials an address carries ("user:password@" before its
    // host), whatever gives the address: the address itself names where
    // the setup fetches from, which the trace tells.
    void AddAddressCredentials(std::wstring_view address);
    // The passwords of a connection's attributes (ODBC's "PWD" and
    // "Password"), one "key=value" a line whose value runs to the line end,
    // or between semicolons of a line that begins with another attribute.
    void AddConnectionPasswords(std::wstring_view attributes);
    // A value whose name or use marks it a secret: looked for whatever its
    // length.
    void AddNamedValue(std::wstring_view value);
    // The value of a field that holds a secret as it is typed (a page's
    // password field, by its variable): it takes the place of the field's
    // former value, so that the letters typed so far are not looked for
    // one by one.
    void SetFieldValue(std::wstring_view field, std::wstring_view value);
    // Derived, a text a command made of Source (a side of its split, the
    // text after a replacement): each stretch of a secret Source holds,
    // four characters or longer, that Derived holds where it does not hold
    // the whole secret, is a secret too.
    void AddPiecesOf(std::wstring_view source, std::wstring_view derived);
    void Clear();

    // Whether Text holds a secret value, whatever the case of its letters.
    // A package copy that outlives the run asks the same: a value given on
    // the command line was passed in clear to this run alone, not to a file
    // every account may read for years.
    bool Holds(std::wstring_view text) const;
    // Text with every secret value in it, whatever its case, masked.
    std::wstring Masked(std::wstring_view text) const;
    // The same but where a value stands wholly in the writer's own words
    // (Own[i] for each character of them, as TJoinedText gives them): those
    // are there whatever the value is, so they tell nothing of it, and a
    // value that is one of them ("resume") leaves them whole.
    std::wstring Masked(std::wstring_view text, const std::vector<bool>& own) const;
    // Text as a private record a later run reads back keeps it: every
    // secret masked but the values known only as the command line's, which
    // may be the names and folders that run needs (nothing tells them from
    // a password); a value a command took as its password is masked.
    std::wstring MaskedAtRest(std::wstring_view text) const;

private:
    struct TSecret {
        std::wstring Value;
        std::wstring Field;        // empty for a value that stays for the run
        bool CommandLine = false;  // known only as a command-line value
    };
    void Add(std::wstring_view value, std::wstring_view field, bool commandLine = false);
    std::wstring MaskedWhere(std::wstring_view text, const std::vector<bool>& own, bool commandLineValues) const;

    mutable std::mutex lock_;
    std::vector<TSecret> values_;  // longest first
};

// The process's one list.
TSecretValues& SecretValues();

}  // namespace kf
