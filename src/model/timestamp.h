#pragma once

#include "jsoncodec.h"

#include <QDateTime>
#include <QDebug>
#include <QString>
#include <QStringView>
#include <array>
#include <compare>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class OptionalTimestamp;

/// The text of a timestamp ("2024-03-05T09:00:00.000Z") in eight bytes instead of a QString's 24
/// and its ~80-byte copy on the heap: every task has two that are unique to it. A text of the form
/// `yyyy-MM-ddTHH:mm:ss[.f{1,3}](Z|±hh:mm)` (an offset in quarter hours, "-00:00" excepted) or a
/// day alone, `yyyy-MM-dd`, is packed into the eight bytes; any other text, however odd, is kept
/// as it came. Either way the
/// exact same text comes back, so a record written out again is byte for byte the one read.
/// Reads like the QString it replaces: assigned from text, converted to text, compared as text
/// (in code-point order), equal exactly when the texts are.
class Timestamp
{
public:
    Timestamp() noexcept = default;
    Timestamp(const QString& text)
        : m_bits(store(text, Empty::IsNothing))
    { }
    /// From UTF-8 without a QString on the way, for the readers.
    static Timestamp fromUtf8(std::string_view text);

    Timestamp(const Timestamp& other)
        : m_bits(copied(other.m_bits))
    { }
    Timestamp(Timestamp&& other) noexcept
        : m_bits(std::exchange(other.m_bits, 0))
    { }
    Timestamp& operator=(const Timestamp& other)
    {
        Timestamp copy(other);
        std::swap(m_bits, copy.m_bits);
        return *this;
    }
    Timestamp& operator=(Timestamp&& other) noexcept
    {
        Timestamp taken(std::move(other));
        std::swap(m_bits, taken.m_bits);
        return *this;
    }
    ~Timestamp()
    {
        if (isKeptText())
            delete keptText();
    }

    bool isEmpty() const noexcept { return m_bits == 0 || (isKeptText() && keptText()->isEmpty()); }
    QString toString() const;
    operator QString() const { return toString(); }
    std::string toStdString() const;
    /// The instant, read exactly as `parseISODate` reads the text; none when it reads none.
    std::optional<QDateTime> instant() const;
    /// Whether the text is packed (not kept as text).
    bool isPacked() const noexcept { return m_bits & packedTag; }

    /// The text spelled out on the stack, to be read without making a QString. Valid while the
    /// timestamp it was made from is.
    class Chars
    {
    public:
        explicit Chars(const Timestamp& stamp);
        Chars(const Chars&) = delete;
        Chars& operator=(const Chars&) = delete;
        QStringView view() const { return m_text ? QStringView(*m_text) : QStringView(m_buffer.data(), m_size); }
        operator QStringView() const { return view(); }

    private:
        std::array<char16_t, 32> m_buffer;
        qsizetype m_size = 0;
        const QString* m_text = nullptr;
    };

    friend bool operator==(const Timestamp& a, const Timestamp& b);
    friend bool operator==(const Timestamp& a, const QString& b);
    /// Code-point order of the texts.
    friend std::strong_ordering operator<=>(const Timestamp& a, const Timestamp& b);
    friend size_t qHash(const Timestamp& stamp, size_t seed) noexcept;

private:
    friend class OptionalTimestamp;

    // An empty text is no text for a required timestamp, but a present value for an optional one.
    enum class Empty
    {
        IsNothing,
        IsText
    };

    static quint64 store(const QString& text, Empty empty);
    static quint64 storeUtf8(std::string_view text, Empty empty);
    static quint64 copied(quint64 bits);
    static constexpr quint64 packedTag = 1;

    bool isKeptText() const noexcept { return m_bits != 0 && !(m_bits & packedTag); }
    const QString* keptText() const noexcept { return reinterpret_cast<const QString*>(m_bits); }

    // Zero: no text. Odd: the packed fields. Otherwise: a `QString` of our own on the heap.
    quint64 m_bits = 0;
    static_assert(sizeof(void*) <= sizeof(quint64) && alignof(QString) > 1);
};

size_t qHash(const Timestamp& stamp, size_t seed = 0) noexcept;
QDebug operator<<(QDebug debug, const Timestamp& stamp);

/// An optional timestamp in eight bytes, read like `std::optional<QString>`: absent is distinct
/// from a present empty text. The text is handed out by copy.
class OptionalTimestamp
{
public:
    using value_type = QString;

    OptionalTimestamp() noexcept = default;
    OptionalTimestamp(std::nullopt_t) noexcept { }
    OptionalTimestamp(const QString& text) { m_stamp.m_bits = Timestamp::store(text, Timestamp::Empty::IsText); }
    OptionalTimestamp(const std::optional<QString>& text)
    {
        if (text)
            m_stamp.m_bits = Timestamp::store(*text, Timestamp::Empty::IsText);
    }
    /// From UTF-8, present even when empty.
    static OptionalTimestamp fromUtf8(std::string_view text);

    bool has_value() const noexcept { return m_stamp.m_bits != 0; }
    explicit operator bool() const noexcept { return has_value(); }

    QString operator*() const { return m_stamp.toString(); }
    /// For `->` on the text: it lives as long as the expression.
    struct Arrow
    {
        QString text;
        const QString* operator->() const { return &text; }
    };
    Arrow operator->() const { return {m_stamp.toString()}; }
    QString value() const
    {
        if (!has_value())
            throw std::bad_optional_access();
        return **this;
    }
    template <typename U> QString value_or(U&& fallback) const
    {
        return has_value() ? **this : static_cast<QString>(std::forward<U>(fallback));
    }
    void reset() noexcept { m_stamp = Timestamp(); }
    /// The present value; empty when absent.
    const Timestamp& stamp() const noexcept { return m_stamp; }
    /// The instant, as `parseISODate` reads the text; none when absent or unreadable.
    std::optional<QDateTime> instant() const { return m_stamp.instant(); }

    /// For the functions that take the plain optional.
    operator std::optional<QString>() const { return has_value() ? std::optional(**this) : std::nullopt; }

    friend bool operator==(const OptionalTimestamp& a, const OptionalTimestamp& b)
    {
        return a.has_value() == b.has_value() && a.m_stamp == b.m_stamp;
    }
    friend bool operator==(const OptionalTimestamp& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const OptionalTimestamp& a, const std::optional<QString>& b)
    {
        return a.has_value() == b.has_value() && (!b || a.m_stamp == *b);
    }
    friend bool operator==(const OptionalTimestamp& a, const QString& b) { return a && a.m_stamp == b; }
    /// Absent first, then the texts in code-point order.
    friend std::strong_ordering operator<=>(const OptionalTimestamp& a, const OptionalTimestamp& b)
    {
        if (!a || !b)
            return a.has_value() <=> b.has_value();
        return a.m_stamp <=> b.m_stamp;
    }

private:
    Timestamp m_stamp;
};

/// A marker of presence, then the text: an absent text and a present empty one hash differently.
size_t qHash(const OptionalTimestamp& stamp, size_t seed = 0) noexcept;

/// `parseISODate` of the text, read from the packed fields without making the text or going
/// through the parse cache. A template, so that nothing but an `OptionalTimestamp` is converted to
/// call it.
template <std::same_as<OptionalTimestamp> Stamp> std::optional<QDateTime> parseISODate(const Stamp& stamp)
{
    return stamp.instant();
}
QDebug operator<<(QDebug debug, const OptionalTimestamp& stamp);

namespace JsonCodec {

void put(Json& object, std::string_view key, const Timestamp& stamp);
/// Writes the text when present; an absent one leaves the key out.
void put(Json& object, std::string_view key, const OptionalTimestamp& stamp);

} // namespace JsonCodec
