#pragma once

#include "jsoncodec.h"

#include <QDebug>
#include <QHashFunctions>
#include <QString>
#include <QStringBuilder>
#include <QStringView>
#include <compare>
#include <cstring>
#include <utility>

/// A text in the size of one pointer (8 bytes instead of a QString's 24), for the texts that every
/// record has and that differ from record to record (an id, a title): it points at the very block a
/// QString keeps its characters in, with a reference of its own, and reads the length back from the
/// block's capacity. A QString that fills its block exactly (as a decoded ASCII text, or a text read
/// back from here) is shared without copying; any other text (a part of a larger block, a block with
/// room to spare, static data) is copied once into a block of its exact size. Reading gives a QString
/// on the same block: no allocation, no copy of characters. The empty text takes no block. Copies
/// share the block and may be read and released on any thread, as QStrings may.
class SlimText
{
public:
    SlimText() noexcept = default;
    SlimText(const QString& text)
        : m_data(adopt(text))
    { }
    SlimText(QStringView text)
        : m_data(copied(text))
    { }
    SlimText(const char16_t* text)
        : SlimText(QStringView(text))
    { }

    SlimText(const SlimText& other) noexcept
        : m_data(other.m_data)
    {
        if (m_data)
            m_data->ref();
    }
    SlimText(SlimText&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr))
    { }
    SlimText& operator=(const SlimText& other) noexcept
    {
        SlimText copy(other);
        std::swap(m_data, copy.m_data);
        return *this;
    }
    SlimText& operator=(SlimText&& other) noexcept
    {
        SlimText taken(std::move(other));
        std::swap(m_data, taken.m_data);
        return *this;
    }
    ~SlimText()
    {
        if (m_data && !m_data->deref())
            Data::deallocate(m_data);
    }

    /// The text, sharing this one's block; the null text when empty.
    QString toString() const noexcept
    {
        if (!m_data)
            return QString();
        m_data->ref();
        return QString(QString::DataPointer(m_data, characters(m_data), m_data->alloc));
    }
    operator QString() const noexcept { return toString(); }
    /// The characters, valid as long as this text (or a copy of it) lives.
    QStringView view() const noexcept
    {
        return m_data ? QStringView(characters(m_data), m_data->alloc) : QStringView();
    }

    bool isEmpty() const noexcept { return !m_data; }
    qsizetype size() const noexcept { return m_data ? m_data->alloc : 0; }

    /// Whether the two hold the same block (so equal without reading the text).
    bool isSharedWith(const SlimText& other) const noexcept { return m_data == other.m_data; }
    /// Whether `text` keeps its characters in this one's block.
    bool isSharedWith(const QString& text) const noexcept
    {
        return m_data && const_cast<QString&>(text).data_ptr().d_ptr() == m_data;
    }

    friend bool operator==(const SlimText& a, const SlimText& b) noexcept
    {
        return a.m_data == b.m_data || a.view() == b.view();
    }
    friend bool operator==(const SlimText& a, const QString& b) noexcept { return a.view() == QStringView(b); }
    friend bool operator==(const SlimText& a, QStringView b) noexcept { return a.view() == b; }
    friend bool operator==(const SlimText& a, const char16_t* b) noexcept { return a.view() == QStringView(b); }
    /// Orders as QString does: by UTF-16 code units.
    friend std::strong_ordering operator<=>(const SlimText& a, const SlimText& b) noexcept
    {
        return a.view().compare(b.view()) <=> 0;
    }
    friend std::strong_ordering operator<=>(const SlimText& a, const QString& b) noexcept
    {
        return a.view().compare(QStringView(b)) <=> 0;
    }

private:
    using Data = QTypedArrayData<char16_t>;

    static char16_t* characters(Data* data) noexcept { return Data::dataStart(data, alignof(Data::AlignmentDummy)); }
    // The QString's own block when its characters fill it from the start; a copy otherwise.
    static Data* adopt(const QString& text)
    {
        // Only read: the non-const accessors are the ones that name the block.
        QString::DataPointer& source = const_cast<QString&>(text).data_ptr();
        Data* data = source.d_ptr();
        if (data && source.size > 0 && data->alloc == source.size && source.data() == characters(data)) {
            data->ref();
            return data;
        }
        return copied(text);
    }
    static Data* copied(QStringView text);

    // Null for the empty text. Otherwise a block whose capacity is the text's length, ended by a
    // zero as every QString's block is.
    Data* m_data = nullptr;
};

/// Hashes as the QString it replaces.
inline size_t qHash(const SlimText& text, size_t seed = 0) noexcept
{
    return qHash(text.view(), seed);
}

/// Joins a QStringBuilder expression as its characters, as a QString would.
template <> struct QConcatenable<SlimText> : private QAbstractConcatenable
{
    using type = SlimText;
    using ConvertTo = QString;
    enum
    {
        ExactSize = true
    };
    static qsizetype size(const SlimText& text) { return text.size(); }
    static void appendTo(const SlimText& text, QChar*& out)
    {
        const QStringView view = text.view();
        if (!view.isEmpty())
            memcpy(static_cast<void*>(out), view.data(), sizeof(QChar) * size_t(view.size()));
        out += view.size();
    }
};

inline QDebug operator<<(QDebug debug, const SlimText& text)
{
    return debug << text.view();
}

namespace JsonCodec {

inline void put(Json& object, std::string_view key, const SlimText& text)
{
    object[std::string(key)] = fromQString(text);
}

} // namespace JsonCodec
