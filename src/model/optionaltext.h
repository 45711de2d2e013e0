#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QDebug>
#include <QHashFunctions>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>
#include <utility>

/// An optional text in the size of one QString (24 bytes instead of `std::optional<QString>`'s
/// 32): absence is the null string, and a present text is never null, so a present empty text ("")
/// stays distinct from an absent one. Reads like `std::optional<QString>`; the text is only read
/// through it, because an edit in place (`clear()` among others) could make it null and so absent.
class OptionalText
{
public:
    using value_type = QString;

    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept { }
    OptionalText(const QString& text)
        : m_text(present(text))
    { }
    OptionalText(QString&& text)
        : m_text(present(std::move(text)))
    { }
    OptionalText(const std::optional<QString>& text)
        : m_text(text ? present(*text) : QString())
    { }
    OptionalText(std::optional<QString>&& text)
        : m_text(text ? present(std::move(*text)) : QString())
    { }

    bool has_value() const noexcept { return !m_text.isNull(); }
    explicit operator bool() const noexcept { return has_value(); }

    const QString& operator*() const noexcept { return m_text; }
    const QString* operator->() const noexcept { return &m_text; }
    const QString& value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return m_text;
    }
    template <typename U> QString value_or(U&& fallback) const
    {
        return has_value() ? m_text : static_cast<QString>(std::forward<U>(fallback));
    }
    void reset() noexcept { m_text = QString(); }

    /// For the many functions that take the plain optional.
    operator std::optional<QString>() const { return has_value() ? std::optional(m_text) : std::nullopt; }

    friend bool operator==(const OptionalText& a, const OptionalText& b)
    {
        return a.has_value() == b.has_value() && a.m_text == b.m_text;
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const OptionalText& a, const std::optional<QString>& b)
    {
        return a.has_value() == b.has_value() && (!b || a.m_text == *b);
    }
    friend bool operator==(const OptionalText& a, const QString& b) { return a && a.m_text == b; }
    /// Orders as the plain optional does: absent first, then the texts as QString orders them.
    friend std::strong_ordering operator<=>(const OptionalText& a, const OptionalText& b)
    {
        if (!a || !b)
            return a.has_value() <=> b.has_value();
        return a.m_text.compare(b.m_text) <=> 0;
    }

private:
    // A null text would read as absent: a present one that is null becomes the empty text that is not.
    static QString present(QString text)
    {
        if (text.isNull())
            return QStringLiteral("");
        return text;
    }

    QString m_text;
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
