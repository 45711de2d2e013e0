#pragma once

#include "jsoncodec.h"

#include <QHashFunctions>
#include <QString>
#include <QVariant>
#include <optional>

/// Helpers shared by the plain records: hashing of their fields, the raw strings of their
/// enumerations, and how an optional field reaches QML.
namespace RecordSupport {

template <typename T> size_t hashField(size_t seed, const T& value)
{
    return QtPrivate::QHashCombine{}(seed, value);
}

/// An optional field adds a marker of absence, or a marker of presence and then its value, so
/// that an absent field and a present default value hash differently.
template <typename T> size_t hashField(size_t seed, const std::optional<T>& value)
{
    seed = QtPrivate::QHashCombine{}(seed, value.has_value());
    if (value)
        seed = hashField(seed, *value);
    return seed;
}

/// Combines the fields in the order given.
template <typename... T> size_t hashFields(size_t seed, const T&... fields)
{
    ((seed = hashField(seed, fields)), ...);
    return seed;
}

/// Enumerations hash their JSON string.
template <typename E>
requires JsonEnum<E> size_t hashEnum(E value, size_t seed)
{
    const std::string_view name = JsonCodec::enumName(value);
    return qHash(QLatin1StringView(name.data(), qsizetype(name.size())), seed);
}

/// An absent value reaches QML as undefined: a std::optional or any type read like one.
template <typename O>
requires requires(const O& value)
{
    value.has_value();
    *value;
}
QVariant toVariant(const O& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

/// A value back from QML: none unless the variant holds a `T`.
template <typename T> std::optional<T> fromVariant(const QVariant& variant)
{
    return variant.metaType() == QMetaType::fromType<T>() ? std::optional(variant.value<T>()) : std::nullopt;
}

} // namespace RecordSupport

/// The JSON string of an enumeration case ("in_progress").
template <typename E>
requires JsonEnum<E> QString rawValue(E value)
{
    return JsonCodec::toQString(JsonCodec::enumName(value));
}

/// The case whose JSON string is exactly `text` (case-sensitive, in full), or none.
template <typename E>
requires JsonEnum<E> std::optional<E> fromRawValue(QStringView text)
{
    return JsonCodec::enumFromName<E>(text.toUtf8().toStdString());
}
