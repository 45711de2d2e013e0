/*
 * Converts between parsed JSON trees and a variant-held value, and hashes such values. Decoding
 * and encoding both recurse: fromJson and objectFromJson call each other on the way in, toJson and
 * objectToJson on the way out. A decoding error passes back up through the enclosing containers,
 * each adding its own index or key.
 */
#include "jsonvalue.h"

JSONValue::JSONValue(const JSONObject& object)
    : m_value(object)
{ }

JSONValue::JSONValue(const JSONArray& array)
    : m_value(array)
{ }

// The accessors don't convert between types: an Int holding 5 yields an empty string here, the
// same result as a stored empty string. Check type() where the difference matters.
QString JSONValue::toString() const
{
    const auto* text = std::get_if<QString>(&m_value);
    return text ? *text : QString();
}

// A Bool holding true gives 0, since just the qint64 alternative is looked at.
qint64 JSONValue::toInt() const
{
    const auto* number = std::get_if<qint64>(&m_value);
    return number ? *number : 0;
}

bool JSONValue::toBool() const
{
    const auto* flag = std::get_if<bool>(&m_value);
    return flag && *flag;
}

JSONObject JSONValue::toObject() const
{
    const auto* object = std::get_if<JSONObject>(&m_value);
    return object ? *object : JSONObject();
}

JSONArray JSONValue::toArray() const
{
    const auto* array = std::get_if<JSONArray>(&m_value);
    return array ? *array : JSONArray();
}

JSONValue JSONValue::fromJson(const Json& json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return {};
    case Json::value_t::boolean:
        return json.get<bool>();
    // All three number kinds go through one integer decoder, because the value has no
    // floating-point alternative.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return JsonCodec::detail::decodeInt(json);
    case Json::value_t::string:
        return JsonCodec::toQString(json.get_ref<const std::string&>());
    case Json::value_t::array: {
        JSONArray array;
        array.reserve(qsizetype(json.size()));
        // Counts along with the loop so that the handler can name the failing element; the first
        // element is 0.
        qsizetype index = 0;
        for (const Json& element : json) {
            try {
                array.append(fromJson(element));
            } catch (const DecodeError& error) {
                throw error.prefixed(index);
            }
            ++index;
        }
        return array;
    }
    case Json::value_t::object:
        return objectFromJson(json);
    // Reached by the kinds with no counterpart here, such as binary.
    default:
        throw DecodeError(QStringLiteral("not a JSON value this system can hold"));
    }
}

JSONObject JSONValue::objectFromJson(const Json& json)
{
    // Needed because callers can come here directly, without the type switch in fromJson.
    JsonCodec::requireObject(json);
    JSONObject object;
    for (auto it = json.begin(); it != json.end(); ++it) {
        try {
            object.insert(JsonCodec::toQString(it.key()), fromJson(it.value()));
        } catch (const DecodeError& error) {
            throw error.prefixed(it.key());
        }
    }
    return object;
}

Json JSONValue::objectToJson(const JSONObject& object)
{
    // Starts as an explicit object, so an empty input becomes {} and not null.
    Json json = Json::object();
    for (auto it = object.cbegin(); it != object.cend(); ++it)
        json[JsonCodec::fromQString(it.key())] = it.value().toJson();
    return json;
}

Json JSONValue::toJson() const
{
    switch (type()) {
    case Type::String:
        return JsonCodec::fromQString(std::get<QString>(m_value));
    case Type::Int:
        return std::get<qint64>(m_value);
    case Type::Bool:
        return std::get<bool>(m_value);
    case Type::Null:
        return nullptr;
    case Type::Object:
        return objectToJson(std::get<JSONObject>(m_value));
    case Type::Array: {
        // Likewise, an empty array is written as [] and not null.
        Json array = Json::array();
        for (const JSONValue& element : std::get<JSONArray>(m_value))
            array.push_back(element.toJson());
        return array;
    }
    }
    Q_UNREACHABLE();
    return nullptr;
}

size_t qHash(const JSONObject& object, size_t seed)
{
    // Entries are summed, so the order in which they are visited does not matter.
    size_t entries = 0;
    // Each entry is hashed with seed 0 and the caller's seed is mixed in once, after the sum.
    for (auto it = object.cbegin(); it != object.cend(); ++it)
        entries += qHashMulti(0, it.key(), it.value());
    return qHashMulti(seed, entries);
}

size_t qHash(const JSONValue& value, size_t seed)
{
    // Mixing in the type first gives Int 0, false and null different hash input.
    seed = qHashMulti(seed, int(value.type()));
    switch (value.type()) {
    case JSONValue::Type::String:
        return qHashMulti(seed, value.toString());
    case JSONValue::Type::Int:
        return qHashMulti(seed, value.toInt());
    case JSONValue::Type::Bool:
        return qHashMulti(seed, value.toBool());
    case JSONValue::Type::Null:
        return seed;
    case JSONValue::Type::Object:
        return qHash(value.toObject(), seed);
    case JSONValue::Type::Array: {
        const JSONArray array = value.toArray();
        // Elements are chained, so their order counts, unlike an object's entries. The size marks
        // where nested arrays end: [[1],2] feeds in 2 then 1, [[1,2]] feeds in 1 then 2.
        seed = qHashMulti(seed, array.size());
        for (const JSONValue& element : array)
            seed = qHashMulti(seed, element);
        return seed;
    }
    }
    return seed;
}
