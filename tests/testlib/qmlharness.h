#pragma once

// Loads components of the Velnor QML module into an offscreen window and records every QML or Qt
// warning raised meanwhile, so a test can fail on any of them.

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <memory>

class QmlHarness
{
public:
    QmlHarness()
    {
        s_warnings.clear();
        s_previousHandler = qInstallMessageHandler(&QmlHarness::handleMessage);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                s_warnings.append(error.toString());
        });
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(640, 480);
    }

    ~QmlHarness()
    {
        // Items first: their animations must not outlive the engine that runs them.
        for (const QPointer<QQuickItem>& item : std::as_const(m_items))
            delete item.data();
        m_window.reset();
        m_engine.reset();
        qInstallMessageHandler(s_previousHandler);
    }

    QQmlEngine& engine() { return *m_engine; }
    QQuickWindow& window() { return *m_window; }

    /// Creates the component given as QML source inside the window; nullptr (and the errors in
    /// `warnings()`) when it does not build.
    QQuickItem* create(const QByteArray& source)
    {
        QQmlComponent component(m_engine.get());
        component.setData(source, QUrl(QStringLiteral("qrc:/tests/Subject.qml")));
        if (component.isError()) {
            for (const QQmlError& error : component.errors())
                s_warnings.append(error.toString());
            return nullptr;
        }
        QObject* object = component.create();
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            delete object;
            s_warnings.append(QStringLiteral("the component is not an item"));
            return nullptr;
        }
        item->setParentItem(m_window->contentItem());
        m_items.append(item);
        return item;
    }

    /// Shows the window and waits until it has been exposed and rendered.
    bool show()
    {
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    /// The first item named `name` below `parent` in the visual tree, depth first. Unlike
    /// findChild, it reaches the rows a Repeater or a view makes, which are not child objects.
    static QQuickItem* findItem(QQuickItem* parent, const QString& name)
    {
        for (QQuickItem* child : parent->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    /// The tooltip `window` shows now (the popup object), or nullptr.
    static QObject* shownToolTip(QQuickWindow* window)
    {
        QList<QQuickItem*> items{window->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem* next = items.takeFirst();
            QObject* popup = next->inherits("QQuickPopupItem") ? next->parent() : nullptr;
            if (popup && popup->inherits("QQuickToolTip") && next->isVisible())
                return popup;
            items += next->childItems();
        }
        return nullptr;
    }

    /// What resting the pointer on `point` shows after the hover delay: the text of the app's
    /// tooltip, empty when no tooltip shows. The pointer then leaves for `away`, and the tooltip
    /// must go. A stock tooltip, or one that stays, reads as a text that says so.
    static QString helpShownAt(QQuickWindow* window, QPoint point, QPoint away)
    {
        QTest::mouseMove(window, point);
        QObject* tip = nullptr;
        if (!QTest::qWaitFor([&] { return (tip = shownToolTip(window)); }, 1500))
            return QString();
        const QString text = tip->property("text").toString();
        if (!QByteArray(tip->metaObject()->className()).startsWith("PorcelainToolTip_"))
            return QStringLiteral("the stock tooltip: ") + text;
        QTest::mouseMove(window, away);
        if (!QTest::qWaitFor([&] { return !shownToolTip(window); }))
            return text + QStringLiteral(" (still shown after the pointer left)");
        return text;
    }

    static QStringList warnings() { return s_warnings; }
    static void clearWarnings() { s_warnings.clear(); }

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The offscreen platform's notices of what it cannot do (size hints to a window manager,
        // raising a window) are about the test platform, not the views.
        const bool platformNotice = message.startsWith(QStringLiteral("This plugin does not support"));
        if (type != QtDebugMsg && type != QtInfoMsg && !platformNotice)
            s_warnings.append(message);
        if (s_previousHandler)
            s_previousHandler(type, context, message);
    }

    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previousHandler = nullptr;
    QList<QPointer<QQuickItem>> m_items;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

/// Fails the current test when any warning was recorded.
#define VERIFY_NO_QML_WARNINGS()                                                                                       \
    QVERIFY2(QmlHarness::warnings().isEmpty(), qPrintable(QmlHarness::warnings().join(u'\n')))
