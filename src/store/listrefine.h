#pragma once

#include <QList>
#include <QObject>
#include <QString>

/// How the main window narrows and orders whichever list it shows: a set of "Show only" filters
/// and one order. Kept as JSON text in the settings ("listRefine"), so every window reads the
/// same one; any text that does not decode exactly reads as the default.
class ListRefine
{
    Q_GADGET
    Q_PROPERTY(Sort sort MEMBER sort)
    Q_PROPERTY(bool active READ isActive)
    Q_PROPERTY(QList<Show> shown READ shown)

public:
    /// The filters, in menu order.
    enum class Show
    {
        Flagged,
        Reminder,
        Deadline,
        Undated,
        Link,
        Messages,
        Repeating
    };
    Q_ENUM(Show)

    /// The orders, in picker order.
    enum class Sort
    {
        Smart,
        Date,
        Newest,
        Title
    };
    Q_ENUM(Sort)

    static constexpr Show allShows[]
        = {Show::Flagged, Show::Reminder, Show::Deadline, Show::Undated, Show::Link, Show::Messages, Show::Repeating};
    static constexpr Sort allSorts[] = {Sort::Smart, Sort::Date, Sort::Newest, Sort::Title};

    Sort sort = Sort::Smart;

    /// Whether the filter is one of the set.
    Q_INVOKABLE bool shows(Show filter) const { return m_shows & bit(filter); }
    /// The filters of the set, in menu order.
    QList<Show> shown() const;
    void setShown(Show filter, bool on);
    /// A copy with the filter added or taken away.
    Q_INVOKABLE ListRefine toggled(Show filter) const;
    /// A copy with another order.
    Q_INVOKABLE ListRefine sortedBy(Sort order) const;
    /// Any filter.
    bool narrows() const { return m_shows != 0; }
    /// Any filter, or an order other than smart.
    bool isActive() const { return narrows() || sort != Sort::Smart; }

    /// The refinement the text holds, or the default when it is not exactly an object with a
    /// "show" array of known filter names and a known "sort" name.
    static ListRefine decode(const QString& text);
    /// Compact JSON: "show" then "sort"; the default is written as an object too.
    QString encode() const;

    static QString rawValue(Show filter);
    static QString rawValue(Sort order);
    static QString label(Show filter);
    static QString icon(Show filter);
    static QString label(Sort order);
    Q_INVOKABLE static QString showLabel(Show filter) { return label(filter); }
    Q_INVOKABLE static QString showIcon(Show filter) { return icon(filter); }
    Q_INVOKABLE static QString sortLabel(Sort order) { return label(order); }

    friend bool operator==(const ListRefine&, const ListRefine&) = default;

private:
    static quint8 bit(Show filter) { return quint8(1u << unsigned(filter)); }
    quint8 m_shows = 0;
};
