/*
 * Parses one page message in two stages. FlatJson reads the frame into a map of names to strings,
 * integers, booleans or null, refusing anything but one flat object. parseClientMessage then picks
 * the kind from "t" and pulls the typed fields that kind needs through field and readCount. A
 * field of the wrong type and a missing field look alike, since field gives null for both.
 */
#include "client_message.h"

#include <map>
#include <variant>

namespace {

using Value = std::variant<std::string, int64_t, bool, std::nullptr_t>;

// A reader of exactly the JSON the pages send: one object whose values are strings, integers,
// booleans or null. It stops at the first fault; the caller answers "bad".
class FlatJson {
public:
    explicit FlatJson(std::string_view text) : s_(text) {}

    // A duplicate key fails because emplace returns false, and an empty object is accepted only
    // when nothing but space follows it.
    bool readObject(std::map<std::string, Value>& fields)
    {
        skipSpace();
        if (!take('{'))
            return false;
        skipSpace();
        if (take('}'))
            return atEnd();
        // Each pass reads one key and value, then expects '}' to finish or ',' before another
        // pair; a trailing comma fails because readString then meets '}'.
        for (;;) {
            std::string key;
            Value value;
            skipSpace();
            if (!readString(key))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (!readValue(value) || !fields.emplace(std::move(key), std::move(value)).second)
                return false;
            skipSpace();
            if (take('}'))
                return atEnd();
            if (!take(','))
                return false;
        }
    }

private:
    bool atEnd()
    {
        skipSpace();
        return i_ == s_.size();
    }
    void skipSpace()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    bool take(char c)
    {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool takeWord(std::string_view word)
    {
        // substr clamps at the end of the text, so a word cut off there compares unequal instead
        // of reading past it.
        if (s_.substr(i_, word.size()) != word)
            return false;
        i_ += word.size();
        return true;
    }

    bool readValue(Value& value)
    {
        if (i_ >= s_.size())
            return false;
        char c = s_[i_];
        if (c == '"') {
            std::string text;
            if (!readString(text))
                return false;
            value = std::move(text);
            return true;
        }
        // A leading '-' or digit commits to an integer, and a '-' with no digits after it then
        // fails in readInteger.
        if (c == '-' || (c >= '0' && c <= '9'))
            return readInteger(value);
        // Literals are matched by prefix only: "trueX" takes "true", then fails at the following
        // ',' or '}' check.
        if (takeWord("true")) { value = true; return true; }
        if (takeWord("false")) { value = false; return true; }
        if (takeWord("null")) { value = nullptr; return true; }
        return false;
    }

    // Integers only, as the protocol has no fractions; at most nine digits keep it in int64.
    bool readInteger(Value& value)
    {
        bool negative = take('-');
        size_t start = i_;
        int64_t number = 0;
        // The check comes before a tenth digit is added, so 999999999 is read and 1000000000
        // fails.
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            if (i_ - start >= 9)
                return false;
            number = number * 10 + (s_[i_++] - '0');
        }
        // Refuses no digits at all (a bare "-") and a leading zero ("007"), while "0" and "-0"
        // pass, the latter as 0.
        if (i_ == start || (s_[start] == '0' && i_ - start > 1))
            return false;
        // A following '.', 'e' or 'E' is refused here, so 3.0 and 1e2 fail outright.
        if (i_ < s_.size() && (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E'))
            return false;
        value = negative ? -number : number;
        return true;
    }

    bool readHex4(uint32_t& unit)
    {
        // i_ never passes s_.size(), so this subtraction cannot wrap.
        if (s_.size() - i_ < 4)
            return false;
        unit = 0;
        for (int k = 0; k < 4; ++k) {
            char c = s_[i_++];
            unit <<= 4;
            if (c >= '0' && c <= '9') unit |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') unit |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') unit |= uint32_t(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    static void appendUtf8(std::string& out, uint32_t cp)
    {
        // Each range takes the matching UTF-8 length: 0xE9 falls in the two-byte case and becomes
        // C3 A9.
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Raw bytes pass as they are (WebSocket text frames are valid UTF-8 already, and the name
    // conversion turns whatever is malformed into '?'); escapes are decoded, a lone surrogate
    // refused.
    bool readString(std::string& out)
    {
        if (!take('"'))
            return false;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == '"')
                return true;
            // JSON requires control characters below 0x20 to be escaped, so a raw one inside a
            // string fails.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= s_.size())
                return false;
            char e = s_[i_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t unit;
                if (!readHex4(unit))
                    return false;
                // A low surrogate with no high one before it is refused.
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    uint32_t low;
                    if (!takeWord("\\u") || !readHex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, unit);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    std::string_view s_;
    size_t i_ = 0;
};

template <class T>
const T* field(const std::map<std::string, Value>& fields, const char* name)
{
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : std::get_if<T>(&it->second);
}

bool readCount(const std::map<std::string, Value>& fields, const char* name, int32_t& out)
{
    const int64_t* number = field<int64_t>(fields, name);
    // The parser's nine-digit bound already keeps values below INT32_MAX, so here only a negative
    // number can fail besides a missing or mistyped field.
    if (!number || *number < 0 || *number > INT32_MAX)
        return false;
    out = int32_t(*number);
    return true;
}

}  // namespace

std::optional<ClientMessage> parseClientMessage(std::string_view text)
{
    std::map<std::string, Value> fields;
    if (!FlatJson(text).readObject(fields))
        return std::nullopt;
    const std::string* kind = field<std::string>(fields, "t");
    if (!kind)
        return std::nullopt;
    ClientMessage m;
    // create and join share the name field, and no length or content check is made on it here.
    if (*kind == "create" || *kind == "join") {
        m.kind = *kind == "create" ? ClientMessage::Kind::Create : ClientMessage::Kind::Join;
        const std::string* name = field<std::string>(fields, "name");
        if (!name)
            return std::nullopt;
        m.name = *name;
    } else if (*kind == "resume") {
        m.kind = ClientMessage::Kind::Resume;
        const std::string* token = field<std::string>(fields, "token");
        if (!token)
            return std::nullopt;
        m.token = *token;
    } else if (*kind == "roll") {
        m.kind = ClientMessage::Kind::Roll;
        if (!readCount(fields, "game", m.game) || !readCount(fields, "n", m.n))
            return std::nullopt;
    } else if (*kind == "new") {
        m.kind = ClientMessage::Kind::New;
        if (!readCount(fields, "game", m.game))
            return std::nullopt;
    } else if (*kind == "leave") {
        // leave and ping carry no fields, so "t" alone makes them.
        m.kind = ClientMessage::Kind::Leave;
    } else if (*kind == "ping") {
        m.kind = ClientMessage::Kind::Ping;
    } else {
        return std::nullopt;
    }
    return m;
}
