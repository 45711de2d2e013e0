#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class Store;

/// Comment and notification bodies as rich text for QML, and the initials of a badge, as the
/// singleton `Mentions`. Bodies are escaped character by character before any markup is added:
/// a body holding "<img src=…>" shows those characters and loads nothing.
class MentionFormatter : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Mentions)
    QML_SINGLETON

public:
    /// The size of a mention in the discussion, where the text around it has the same size.
    static constexpr int discussionPixelSize = 15;

    static MentionFormatter* create(QQmlEngine*, QJSEngine*);

    /// The body with its links and the mentions of the store's members marked, in the theme's
    /// accent; for a QML Text in the RichText format.
    static QString markup(const QString& text, const Store& store, int mentionPixelSize = discussionPixelSize);
    /// The body with its links and mentions marked as styled text, for a preview that ends in an
    /// ellipsis within its lines (a QML Text in the StyledText format).
    static QString previewMarkup(const QString& text, const Store& store);
    /// `markup` against the application's store.
    Q_INVOKABLE QString markupOf(const QString& text, int mentionPixelSize = discussionPixelSize) const;
    /// The badge text of a person: the first character of the name, upper-cased.
    Q_INVOKABLE static QString initials(const QString& name);

private:
    explicit MentionFormatter(QObject* parent = nullptr);
};
