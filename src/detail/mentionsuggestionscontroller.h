#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Store;

/// The @mention suggestion strip for QML: while the served field's text ends in an open mention,
/// the matching members as chips; a pick completes the name in the text.
class MentionSuggestionsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    /// The served field's text.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// {id, name} in display order; empty hides the strip.
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY candidatesChanged)

public:
    explicit MentionSuggestionsController(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QVariantList candidates() const;

    /// Completes the mention with the member's first name and a space; the new text goes to
    /// `textPicked` for the field.
    Q_INVOKABLE void pick(const QString& memberId);

Q_SIGNALS:
    void storeChanged();
    void textChanged();
    void candidatesChanged();
    void textPicked(const QString& text);

private:
    QPointer<Store> m_store;
    QString m_text;
};
