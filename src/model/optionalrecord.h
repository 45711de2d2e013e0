#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QSharedData>
#include <QSharedDataPointer>
#include <QVariant>
#include <optional>
#include <utility>

/// An optional record behind one shared pointer: a field that most records leave absent costs a
/// pointer instead of the whole record, and copies share the record. Reads like `std::optional`;
/// a write through `->` or `*` copies a shared record first, so copies never see each other's
/// changes.
template <typename T> class OptionalRecord
{
public:
    OptionalRecord() = default;
    OptionalRecord(std::nullopt_t) { }
    OptionalRecord(const T& value)
        : m_node(new Node(value))
    { }
    OptionalRecord(T&& value)
        : m_node(new Node(std::move(value)))
    { }
    OptionalRecord(const std::optional<T>& value)
    {
        if (value)
            m_node = new Node(*value);
    }
    OptionalRecord(std::optional<T>&& value)
    {
        if (value)
            m_node = new Node(std::move(*value));
    }

    bool has_value() const { return bool(m_node); }
    explicit operator bool() const { return has_value(); }

    const T& operator*() const { return m_node.constData()->value; }
    const T* operator->() const { return &m_node.constData()->value; }
    T& operator*() { return m_node->value; }
    T* operator->() { return &m_node->value; }

    const T& value() const
    {
        if (!m_node)
            throw std::bad_optional_access();
        return **this;
    }
    T value_or(T fallback) const { return m_node ? **this : std::move(fallback); }
    void reset() { m_node.reset(); }
    template <typename... Args> T& emplace(Args&&... args)
    {
        m_node = new Node(T(std::forward<Args>(args)...));
        return m_node->value;
    }

    /// For the many functions that take the plain optional.
    operator std::optional<T>() const { return m_node ? std::optional<T>(**this) : std::nullopt; }

    friend bool operator==(const OptionalRecord& a, const OptionalRecord& b)
    {
        if (a.m_node.constData() == b.m_node.constData())
            return true;
        return a && b && *a == *b;
    }
    friend bool operator==(const OptionalRecord& a, std::nullopt_t) { return !a; }
    friend bool operator==(const OptionalRecord& a, const std::optional<T>& b)
    {
        return bool(a) == bool(b) && (!a || *a == *b);
    }
    friend bool operator==(const OptionalRecord& a, const T& b) { return a && *a == b; }

private:
    struct Node : QSharedData
    {
        explicit Node(T v)
            : value(std::move(v))
        { }
        T value;
    };
    QSharedDataPointer<Node> m_node;
};

/// Hashes as the plain optional does: a marker of presence, then the record.
template <typename T> size_t qHash(const OptionalRecord<T>& value, size_t seed = 0)
{
    seed = QtPrivate::QHashCombine{}(seed, value.has_value());
    if (value)
        seed = QtPrivate::QHashCombine{}(seed, *value);
    return seed;
}

namespace JsonCodec {

/// Writes the record when present; an absent one leaves the key out.
template <typename T> void put(Json& object, std::string_view key, const OptionalRecord<T>& value)
{
    if (value)
        object[std::string(key)] = value->toJson();
}

} // namespace JsonCodec
