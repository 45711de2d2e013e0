#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"
#include "sharedtext.h"

#include <QDebug>
#include <QHashFunctions>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>
#include <utility>

/// An optional text in the size of one pointer (8 bytes instead of `std::optional<QString>`'s 32):
/// for fields that most records leave absent, the text lives in a small shared node, and copies of
/// the record share it. A present empty text ("") stays distinct from an absent one. Reads like
/// `std::optional<QString>`; the text is only read through it.
class OptionalText
{
public:
    using value_type = QString;

    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept { }
    OptionalText(const QString& text)
        : m_node(node(text))
    { }
    OptionalText(QString&& text)
        : m_node(node(std::move(text)))
    { }
    OptionalText(const std::optional<QString>& text)
    {
        if (text)
            m_node = node(*text);
    }
    OptionalText(std::optional<QString>&& text)
    {
        if (text)
            m_node = node(std::move(*text));
    }
    /// A present text that shares the node of `text`, for the readers' pooled texts.
    explicit OptionalText(const SharedText& text)
        : m_node(text.m_node)
    {
        if (!m_node)
            m_node = node(QString());
    }

    bool has_value() const noexcept { return bool(m_node); }
    explicit operator bool() const noexcept { return has_value(); }

    /// The null text when absent, as an absent text always read.
    const QString& operator*() const noexcept { return m_node ? m_node->text : absentText(); }
    const QString* operator->() const noexcept { return &**this; }
    const QString& value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return **this;
    }
    template <typename U> QString value_or(U&& fallback) const
    {
        return has_value() ? **this : static_cast<QString>(std::forward<U>(fallback));
    }
    void reset() noexcept { m_node.reset(); }

    /// For the many functions that take the plain optional.
    operator std::optional<QString>() const { return has_value() ? std::optional(**this) : std::nullopt; }

    friend bool operator==(const OptionalText& a, const OptionalText& b)
    {
        return a.has_value() == b.has_value() && *a == *b;
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const OptionalText& a, const std::optional<QString>& b)
    {
        return a.has_value() == b.has_value() && (!b || *a == *b);
    }
    friend bool operator==(const OptionalText& a, const QString& b) { return a && *a == b; }
    /// Orders as the plain optional does: absent first, then the texts as QString orders them.
    friend std::strong_ordering operator<=>(const OptionalText& a, const OptionalText& b)
    {
        if (!a || !b)
            return a.has_value() <=> b.has_value();
        return a->compare(*b) <=> 0;
    }

private:
    // A null text would read as absent through QML and JSON: a present one is never null.
    static SharedTextNode* node(QString text)
    {
        return new SharedTextNode(text.isNull() ? QStringLiteral("") : std::move(text));
    }
    static const QString& absentText() noexcept
    {
        static const QString none;
        return none;
    }

    QExplicitlySharedDataPointer<const SharedTextNode> m_node;
};

/// A marker of presence, then the text: an absent text and a present empty one hash differently.
inline size_t qHash(const OptionalText& text, size_t seed = 0)
{
    seed = QtPrivate::QHashCombine{}(seed, text.has_value());
    if (text)
        seed = QtPrivate::QHashCombine{}(seed, *text);
    return seed;
}

inline QDebug operator<<(QDebug debug, const OptionalText& text)
{
    if (!text)
        return debug << "nullopt";
    return debug << *text;
}

namespace JsonCodec {

/// Writes the text when present; an absent one leaves the key out.
inline void put(Json& object, std::string_view key, const OptionalText& text)
{
    if (text)
        object[std::string(key)] = fromQString(*text);
}

} // namespace JsonCodec
