#pragma once

#include "jsoncodec.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <concepts>
#include <cstddef>
#include <variant>

class JSONValue;

/// A JSON object of values. A key mapped to null is kept: a missing key and a null key differ
/// (patches clear a field with null).
using JSONObject = QMap<QString, JSONValue>;
using JSONArray = QList<JSONValue>;

/// Any JSON value except a floating-point number: the payload of patches and capture bodies.
class JSONValue
{
    Q_GADGET

public:
    /// The cases in declaration order; the index of a case is part of its hash.
    enum class Type
    {
        String,
        Int,
        Bool,
        Null,
        Object,
        Array
    };
    Q_ENUM(Type)

    /// null
    JSONValue() = default;
    JSONValue(std::nullptr_t) { }
    JSONValue(const QString& text)
        : m_value(text)
    { }
    template <std::integral T>
    requires(!std::same_as<T, bool>) JSONValue(T number)
        : m_value(qint64(number))
    { }
    JSONValue(bool flag)
        : m_value(flag)
    { }
    JSONValue(const JSONObject& object);
    JSONValue(const JSONArray& array);
    // A string literal would otherwise silently become a bool.
    JSONValue(const char*) = delete;

    static JSONValue null() { return {}; }

    Type type() const { return Type(m_value.index()); }
    bool isString() const { return type() == Type::String; }
    bool isInt() const { return type() == Type::Int; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNull() const { return type() == Type::Null; }
    bool isObject() const { return type() == Type::Object; }
    bool isArray() const { return type() == Type::Array; }

    /// The payload when the value is of that case, otherwise the empty text, 0, false or an empty container.
    QString toString() const;
    qint64 toInt() const;
    bool toBool() const;
    JSONObject toObject() const;
    JSONArray toArray() const;

    /// Reads null, then a boolean, an integer, a string, an array, an object. A number with a
    /// fraction or outside the 64-bit range fails, at any depth.
    static JSONValue fromJson(const Json& json);
    Json toJson() const;

    /// An object of values, with the same rules as `fromJson`.
    static JSONObject objectFromJson(const Json& json);
    static Json objectToJson(const JSONObject& object);

    friend bool operator==(const JSONValue& a, const JSONValue& b) { return a.m_value == b.m_value; }

private:
    std::variant<QString, qint64, bool, std::monostate, JSONObject, JSONArray> m_value{std::monostate()};
};

/// Equal values hash equally; objects hash the same whatever the order of their members.
size_t qHash(const JSONValue& value, size_t seed = 0);
size_t qHash(const JSONObject& object, size_t seed = 0);
