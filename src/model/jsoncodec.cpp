/*
 * Turns JSON text into nlohmann values and back, and checks single values strictly, reporting
 * malformed text and wrong types as a DecodeError. parse() refuses deep nesting before the library
 * sees the text; the typed readers in the header then go through member() and the detail
 * functions. These throw without a path, and the callers put one segment in front per level while
 * the error travels outwards.
 */
#include "jsoncodec.h"

#include <limits>

namespace {
std::string describe(const QString& message, const QString& path)
{
    return (path.isEmpty() ? message : path + QStringLiteral(": ") + message).toStdString();
}
} // namespace

DecodeError::DecodeError(const QString& message, const QString& path)
    : std::runtime_error(describe(message, path))
    , m_message(message)
    , m_path(path)
{ }

namespace {
// Paths grow from the inside out: "tasks" before "[3].remindAt" gives "tasks[3].remindAt", because
// an index follows without a dot, while "[3]" before "remindAt" needs one.
QString joinPath(const QString& segment, const QString& rest)
{
    if (rest.isEmpty())
        return segment;
    if (rest.startsWith(u'['))
        return segment + rest;
    return segment + u'.' + rest;
}
} // namespace

DecodeError DecodeError::prefixed(std::string_view key) const
{
    return DecodeError(m_message, joinPath(JsonCodec::toQString(key), m_path));
}

DecodeError DecodeError::prefixed(qsizetype index) const
{
    return DecodeError(m_message, joinPath(u'[' + QString::number(index) + u']', m_path));
}

namespace JsonCodec {

bool nestsTooDeep(QByteArrayView text, int limit)
{
    int depth = 0;
    bool inString = false;
    // Holds for one byte only, so in "\\" the second backslash is used up and the quote after it
    // does end the string.
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With the default limit the 64th open container passes and the 65th is refused.
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

void requireNestingWithinLimit(QByteArrayView text)
{
    if (nestsTooDeep(text))
        throw DecodeError(QStringLiteral("nested deeper than %1 levels").arg(maximumNesting));
}

Json parse(QByteArrayView text)
{
    // Has to come first, or the library would already have built the deep tree.
    requireNestingWithinLimit(text);
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        // Not only syntax errors: a number such as 1e400 overflows while parsing (out_of_range).
        throw DecodeError(QStringLiteral("malformed JSON: %1").arg(QString::fromUtf8(error.what())));
    }
}

QByteArray serialize(const Json& json)
{
    // With `replace`, bytes that are not valid UTF-8 are written as U+FFFD; the default handler
    // would throw.
    const std::string text = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string fromQString(const QString& text)
{
    return text.toStdString();
}

void requireObject(const Json& value)
{
    if (!value.is_object())
        throw DecodeError(QStringLiteral("expected an object"));
}

const Json* member(const Json& object, std::string_view key)
{
    requireObject(object);
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    // Points into `object`, so it holds only while that value lives unchanged.
    return &*found;
}

namespace detail {

QString decodeString(const Json& value)
{
    if (!value.is_string())
        throw DecodeError(QStringLiteral("expected a string"));
    return toQString(value.get_ref<const std::string&>());
}

qint64 decodeInt(const Json& value)
{
    // The library counts unsigned numbers as integers too, and its parser stores 5 as unsigned and
    // -5 as signed. Unsigned ones are left to the range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        // 9223372036854775807 passes; one more still fits the unsigned type but not a qint64.
        if (unsignedValue <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(unsignedValue);
        throw DecodeError(QStringLiteral("integer out of the 64-bit range"));
    }
    // Even 1.0 ends here, as the parser stores it as a float.
    if (value.is_number_float())
        throw DecodeError(QStringLiteral("expected an integer, found a number with a fraction or out of range"));
    throw DecodeError(QStringLiteral("expected an integer"));
}

bool decodeBool(const Json& value)
{
    if (!value.is_boolean())
        throw DecodeError(QStringLiteral("expected a boolean"));
    return value.get<bool>();
}

double decodeDouble(const Json& value)
{
    // Whole numbers are accepted too: 3 reads as 3.0.
    if (!value.is_number())
        throw DecodeError(QStringLiteral("expected a number"));
    return value.get<double>();
}

} // namespace detail
} // namespace JsonCodec
