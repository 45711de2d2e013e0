#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// A text too long to lay out at once (a title or notes of megabytes from the server), shown and
/// edited one page at a time: the editor lays out the page alone, an edit of the page changes that
/// stretch of the whole text and nothing else, and the rest of the text is kept as it was. A text
/// that fits in a page is one page, the text itself, and shows no paging.
class TextPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The task detail's editors own their pages.")
    /// The stretch of the text the editor shows; writing it replaces that stretch.
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    /// The text is longer than the page: the editor shows where the page lies and the way on.
    Q_PROPERTY(bool paged READ paged NOTIFY pageChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY pageChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY pageChanged)
    /// "Characters 2,001–4,000 of 10,485,760", in the user's locale; empty when not paged.
    Q_PROPERTY(QString position READ position NOTIFY pageChanged)

public:
    /// `pageSize` in UTF-16 code units; a page is cut between two user-perceived characters,
    /// after a blank when one is near.
    explicit TextPages(qsizetype pageSize, QObject* parent = nullptr);

    qsizetype pageSize() const { return m_pageSize; }
    /// The whole text, with every edit of its pages.
    const QString& text() const { return m_text; }
    /// A new whole text (a task loaded): its first page shows.
    void setText(const QString& text);

    QString page() const;
    void setPage(const QString& page);
    /// Where the shown page begins and ends in the whole text.
    qsizetype pageStart() const { return m_start; }
    qsizetype pageEnd() const { return m_end; }
    bool paged() const { return hasPrevious() || hasNext(); }
    bool hasPrevious() const { return m_start > 0; }
    bool hasNext() const { return m_end < m_text.size(); }
    QString position() const;

    Q_INVOKABLE void showPrevious();
    Q_INVOKABLE void showNext();

Q_SIGNALS:
    /// Another page shows, or the shown one changed.
    void pageChanged();
    /// An edit of the page changed the whole text.
    void textEdited();

private:
    // The end of the page that begins at `start`, and the start of the page that ends at `end`.
    qsizetype endFrom(qsizetype start) const;
    qsizetype startBefore(qsizetype end) const;

    qsizetype m_pageSize;
    QString m_text;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
};
