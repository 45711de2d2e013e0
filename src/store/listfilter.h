#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

/// One list of the sidebar: a fixed list, or the list of one assistant (`delegated` with the
/// member's id). Keys the store's list cache and carries the list's title, symbol and tint.
class ListFilter
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(QString memberId READ memberId)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString symbol READ symbol)
    Q_PROPERTY(Tint tint READ tint)
    Q_PROPERTY(QString identity READ identity)

public:
    /// The lists in sidebar order; the position of a case is part of the hash.
    enum class Kind
    {
        Today,
        All,
        Work,
        Perso,
        Flagged,
        Repeating,
        Reading,
        Email,
        Slack,
        Delegated,
        Completed
    };
    Q_ENUM(Kind)

    /// The colour of a list. The cases named like a palette colour (Accent, InkFaint, Work,
    /// Personal, Flag, Delegate) resolve through the palette; the others are the list's own
    /// adaptive colour, see `ownTint`.
    enum class Tint
    {
        Accent,
        InkFaint,
        Work,
        Personal,
        Flag,
        Delegate,
        Repeating,
        Reading,
        Email,
        Slack
    };
    Q_ENUM(Tint)

    /// sRGB 0xRRGGBB of a list's own colour in the two appearances, alpha 1.
    struct OwnTint
    {
        quint32 light = 0;
        quint32 dark = 0;
        friend bool operator==(const OwnTint&, const OwnTint&) = default;
    };

    /// The All list.
    ListFilter() = default;
    /// A fixed list; `Delegated` needs the constructor with a member id.
    static ListFilter fixed(Kind kind);
    static ListFilter delegated(const QString& memberId);
    static ListFilter today() { return fixed(Kind::Today); }
    static ListFilter all() { return fixed(Kind::All); }
    static ListFilter work() { return fixed(Kind::Work); }
    static ListFilter perso() { return fixed(Kind::Perso); }
    static ListFilter flagged() { return fixed(Kind::Flagged); }
    static ListFilter repeating() { return fixed(Kind::Repeating); }
    static ListFilter reading() { return fixed(Kind::Reading); }
    static ListFilter email() { return fixed(Kind::Email); }
    static ListFilter slack() { return fixed(Kind::Slack); }
    static ListFilter completed() { return fixed(Kind::Completed); }

    /// Every fixed list in sidebar order (no delegated list).
    static QList<ListFilter> fixedLists();

    Kind kind() const { return m_kind; }
    /// The assistant's id for a delegated list; empty for the others.
    QString memberId() const { return m_memberId; }

    /// The localised title; "Delegated" for every assistant's list.
    QString title() const;
    /// The symbol image name ("sun.max", "tray", …).
    QString symbol() const;
    Tint tint() const;
    /// The light and dark colours of an own tint; none for a palette colour.
    static std::optional<OwnTint> ownTint(Tint tint);
    /// "today", "all", …; `delegated("<id>")` for an assistant's list. Unique per list.
    QString identity() const;

    friend bool operator==(const ListFilter&, const ListFilter&) = default;

private:
    Kind m_kind = Kind::All;
    QString m_memberId;
};

size_t qHash(const ListFilter& filter, size_t seed = 0);
