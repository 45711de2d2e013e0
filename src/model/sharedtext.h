#pragma once

#include "jsoncodec.h"

#include <QDebug>
#include <QExplicitlySharedDataPointer>
#include <QHashFunctions>
#include <QSharedData>
#include <QString>
#include <QStringView>
#include <utility>

/// The node that a `SharedText` or an `OptionalText` points to: the text, never changed once made,
/// so that any number of records on any thread can hold it.
struct SharedTextNode : QSharedData
{
    explicit SharedTextNode(QString value)
        : text(std::move(value))
    { }
    const QString text;
};

/// A text in the size of one pointer (8 bytes instead of a QString's 24), for the texts that every
/// record has but that are either the same few across records (an owner's id, a source) or mostly
/// empty (notes): the text lives in a shared node, copies of the record share it, and a reader that
/// pools repeated texts gives every record the same node, so a repeated text costs a record its
/// pointer alone. An empty text takes no node. Reads as the `const QString&` it replaces, so code
/// written against the QString keeps working; it is only read through it.
class SharedText
{
public:
    SharedText() noexcept = default;
    SharedText(const QString& text)
        : m_node(text.isEmpty() ? nullptr : new SharedTextNode(text))
    { }
    SharedText(QString&& text)
        : m_node(text.isEmpty() ? nullptr : new SharedTextNode(std::move(text)))
    { }

    /// The text; the null text when empty.
    const QString& text() const noexcept { return m_node ? m_node->text : emptyText(); }
    operator const QString&() const noexcept { return text(); }

    bool isEmpty() const noexcept { return !m_node; }
    qsizetype size() const noexcept { return text().size(); }

    /// Whether the two hold the same node (so equal without reading the text).
    bool isSharedWith(const SharedText& other) const noexcept { return m_node == other.m_node; }

    friend bool operator==(const SharedText& a, const SharedText& b)
    {
        return a.m_node == b.m_node || a.text() == b.text();
    }
    friend bool operator==(const SharedText& a, const QString& b) { return a.text() == b; }
    friend bool operator==(const SharedText& a, QStringView b) { return QStringView(a.text()) == b; }

private:
    friend class OptionalText;

    static const QString& emptyText() noexcept
    {
        static const QString none;
        return none;
    }

    QExplicitlySharedDataPointer<const SharedTextNode> m_node;
};

/// Hashes as the QString it replaces.
inline size_t qHash(const SharedText& text, size_t seed = 0) noexcept
{
    return qHash(text.text(), seed);
}

inline QDebug operator<<(QDebug debug, const SharedText& text)
{
    return debug << text.text();
}

namespace JsonCodec {

inline void put(Json& object, std::string_view key, const SharedText& text)
{
    object[std::string(key)] = fromQString(text);
}

} // namespace JsonCodec
