#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

using Json = nlohmann::json;

/// A document that does not have the shape its records require. `path()` names where it failed,
/// such as "tasks[3].remindAt", so a bad server reply or snapshot can be diagnosed.
class DecodeError : public std::runtime_error
{
public:
    explicit DecodeError(const QString& message, const QString& path = {});

    QString message() const { return m_message; }
    QString path() const { return m_path; }
    /// The same error one level further out: `key` (or "[index]") is put in front of the path.
    DecodeError prefixed(std::string_view key) const;
    DecodeError prefixed(qsizetype index) const;

private:
    QString m_message;
    QString m_path;
};

/// Names of an enumeration carried in JSON as strings. Specialise with
/// `static constexpr std::pair<E, std::string_view> values[] = {...};`
template <typename E> struct JsonEnumNames;

template <typename E>
concept JsonEnum = std::is_enum_v<E> && requires
{
    JsonEnumNames<E>::values;
};

template <typename T>
concept JsonRecord = requires(const Json& json, const T& value)
{
    {
        T::fromJson(json)
        } -> std::same_as<T>;
    {
        value.toJson()
        } -> std::same_as<Json>;
};

/// Strict reading and writing of records: required keys must be present and not null, optional
/// keys read null as missing and are never written as null, unknown keys are ignored, integers are
/// 64-bit without fraction, enumerations match exactly. Any failure throws `DecodeError`.
namespace JsonCodec {

/// How deep arrays and objects may nest in a document. Records nest a few levels; the decoders
/// recurse over values, so a deeper document is refused before anything walks it.
inline constexpr int maximumNesting = 64;

/// Whether arrays and objects in `text` nest deeper than `limit`. One pass over the bytes that skips
/// strings; it checks nothing else about the text.
bool nestsTooDeep(QByteArrayView text, int limit = maximumNesting);
/// Throws `DecodeError` when `nestsTooDeep(text)`. Readers that parse on their own call it first.
void requireNestingWithinLimit(QByteArrayView text);

/// Parses a whole document. Syntax errors, and nesting deeper than `maximumNesting`, become `DecodeError`.
Json parse(QByteArrayView text);
QByteArray serialize(const Json& json);

QString toQString(std::string_view text);
std::string fromQString(const QString& text);

/// The member `key` of `object`, or nullptr when it is missing or null. Throws when `object` is not an object.
const Json* member(const Json& object, std::string_view key);
void requireObject(const Json& value);

template <typename E>
requires JsonEnum<E> std::string_view enumName(E value)
{
    for (const auto& [candidate, name] : JsonEnumNames<E>::values) {
        if (candidate == value)
            return name;
    }
    return {};
}

template <typename E>
requires JsonEnum<E> std::optional<E> enumFromName(std::string_view name)
{
    for (const auto& [candidate, candidateName] : JsonEnumNames<E>::values) {
        if (candidateName == name)
            return candidate;
    }
    return std::nullopt;
}

template <typename T> T decode(const Json& value);

namespace detail {
QString decodeString(const Json& value);
qint64 decodeInt(const Json& value);
bool decodeBool(const Json& value);
double decodeDouble(const Json& value);
} // namespace detail

template <typename T> struct ListDecoder;

template <typename T> struct ListDecoder<QList<T>>
{
    static QList<T> decode(const Json& value)
    {
        if (!value.is_array())
            throw DecodeError(QStringLiteral("expected an array"));
        QList<T> result;
        result.reserve(qsizetype(value.size()));
        qsizetype index = 0;
        for (const Json& element : value) {
            try {
                result.append(JsonCodec::decode<T>(element));
            } catch (const DecodeError& error) {
                throw error.prefixed(index);
            }
            ++index;
        }
        return result;
    }
};

/// Maps from text to values travel as JSON objects.
template <typename T> struct IsTextMap : std::false_type
{
};

template <typename V> struct IsTextMap<QMap<QString, V>> : std::true_type
{
};

template <typename T> T decode(const Json& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return detail::decodeString(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return detail::decodeBool(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return detail::decodeDouble(value);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(detail::decodeInt(value));
    } else if constexpr (JsonEnum<T>) {
        if (!value.is_string())
            throw DecodeError(QStringLiteral("expected a string"));
        const auto& text = value.get_ref<const std::string&>();
        if (auto parsed = enumFromName<T>(text))
            return *parsed;
        throw DecodeError(QStringLiteral("unknown value \"%1\"").arg(toQString(text)));
    } else if constexpr (IsTextMap<T>::value) {
        requireObject(value);
        T result;
        for (auto it = value.begin(); it != value.end(); ++it) {
            try {
                result.insert(toQString(it.key()), JsonCodec::decode<typename T::mapped_type>(it.value()));
            } catch (const DecodeError& error) {
                throw error.prefixed(it.key());
            }
        }
        return result;
    } else if constexpr (requires { ListDecoder<T>::decode(value); }) {
        return ListDecoder<T>::decode(value);
    } else {
        static_assert(JsonRecord<T>, "no JSON reader for this type");
        return T::fromJson(value);
    }
}

template <typename T> T required(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value)
        throw DecodeError(QStringLiteral("required key is missing or null")).prefixed(key);
    try {
        return decode<T>(*value);
    } catch (const DecodeError& error) {
        throw error.prefixed(key);
    }
}

template <typename T> std::optional<T> optional(const Json& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value)
        return std::nullopt;
    try {
        return decode<T>(*value);
    } catch (const DecodeError& error) {
        throw error.prefixed(key);
    }
}

template <typename T> Json encode(const T& value)
{
    if constexpr (std::is_same_v<T, QString>) {
        return fromQString(value);
    } else if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T>) {
        return value;
    } else if constexpr (JsonEnum<T>) {
        return std::string(enumName(value));
    } else if constexpr (IsTextMap<T>::value) {
        Json object = Json::object();
        for (auto it = value.cbegin(); it != value.cend(); ++it)
            object[fromQString(it.key())] = encode(it.value());
        return object;
    } else if constexpr (requires {
                             value.begin();
                             value.size();
                         }) {
        Json array = Json::array();
        for (const auto& element : value)
            array.push_back(encode(element));
        return array;
    } else {
        return value.toJson();
    }
}

template <typename T> void put(Json& object, std::string_view key, const T& value)
{
    object[std::string(key)] = encode(value);
}

/// Writes the value when present; an absent value leaves the key out (never null).
template <typename T> void put(Json& object, std::string_view key, const std::optional<T>& value)
{
    if (value)
        object[std::string(key)] = encode(*value);
}

/// Parses text and decodes a record (or list) from it.
template <typename T> T decodeDocument(QByteArrayView text)
{
    return decode<T>(parse(text));
}

} // namespace JsonCodec
