#pragma once
#include "core/config/ConfigList.h"
#include "core/config/UserStore.h"
#include "core/db/Schema.h"
#include "core/foundation/CodePage.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

namespace vxtest {

// An installation on disk for one test: a registry file of its own (VALTRIX_REGISTRY), the
// configurations named, each with a catalog of the real schema, a server and a report
// directory, and the settings file unless asked otherwise.
class TTestInstallation {
public:
    explicit TTestInstallation(const QStringList& configs = {QStringLiteral("Тест")}, bool withSettings = true,
                               const QByteArray& settingsText = "[Defaults]\r\nDefFurnSysGroup=0\r\n")
    {
        Root = Dir.path();
        RegistryFile = Root + QStringLiteral("/user/registry.ini");
        qputenv("VALTRIX_REGISTRY", RegistryFile.toLocal8Bit());
        vx::RunPaths().Clear();
        vx::RunState() = vx::TRunState();
        for (const QString& name : configs) {
            const QString base = Root + QLatin1Char('/') + name;
            const QString catalog = base + QStringLiteral("/catalog");
            vx::CreateEmptyDatabase(vx::Alias::Catalog, catalog);
            if (withSettings)
                WriteFile(catalog + QStringLiteral("/VXFurniture.ini"), settingsText);
            QDir().mkpath(base + QStringLiteral("/temp"));
            vx::TUserStore reg;
            reg.OpenKey(vx::ConfigRootKey + QLatin1Char('\\') + name, true);
            reg.WriteString(vx::CatalogDirValue, catalog);
            reg.WriteString(vx::ServerNameValue, base + QStringLiteral("/server"));
            reg.WriteString(vx::ReportDirValue, base + QStringLiteral("/report"));
            reg.WriteString(vx::TempDirValue, base + QStringLiteral("/temp"));
        }
    }
    ~TTestInstallation()
    {
        qunsetenv("VALTRIX_REGISTRY");
        vx::RunPaths().Clear();
        vx::RunState() = vx::TRunState();
    }
    TTestInstallation(const TTestInstallation&) = delete;
    TTestInstallation& operator=(const TTestInstallation&) = delete;

    QString ConfigDir(const QString& name) const { return Root + QLatin1Char('/') + name; }

    static void WriteFile(const QString& file, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    QTemporaryDir Dir;
    QString Root;
    QString RegistryFile;
};

// The modal windows the running test waits for. Every helper that answers a window registers
// what it waits for until it takes one. A window shown modally that nobody waits for fails the
// test at once, naming its text, and is closed: a stray box never waits for a click that does
// not come. Installed in every program that includes this file.
class TModalGuard : public QObject {
public:
    using TMatch = std::function<bool(QWidget*)>;

    static TModalGuard& Instance()
    {
        static TModalGuard* guard = nullptr;
        if (!guard) {
            guard = new TModalGuard(qApp);
            qApp->installEventFilter(guard);
        }
        return *guard;
    }

    // What the running test function waits for; a wait left over from an earlier function
    // awaits nothing.
    int Expect(TMatch match)
    {
        Pending.emplace(++LastId, TExpected{std::move(match), CurrentFunction()});
        return LastId;
    }
    void Done(int id) { Pending.erase(id); }

    // The window's kind, caption and text as a failure names them.
    static QString Describe(QWidget* w)
    {
        QString text;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            text = box->text();
        } else {
            QStringList labels;
            for (QLabel* label : w->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    labels << label->text();
            text = labels.join(QStringLiteral(" | "));
        }
        return QStringLiteral("%1 \"%2\": %3")
            .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), text);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            if (w->isWindow() && w->isModal() && !Awaited(w))
                Refuse(w);
        }
        return false;
    }

private:
    using QObject::QObject;

    struct TExpected {
        TMatch Match;
        QByteArray Function;
    };

    static QByteArray CurrentFunction()
    {
        const char* name = QTest::currentTestFunction();
        return name ? QByteArray(name) : QByteArray();
    }

    bool Awaited(QWidget* w) const
    {
        const QByteArray function = CurrentFunction();
        for (const auto& [id, expected] : Pending)
            if (expected.Function == function && expected.Match(w))
                return true;
        return false;
    }

    static void Refuse(QWidget* w)
    {
        const QByteArray message = (QStringLiteral("A window nobody waits for showed: ") + Describe(w)).toUtf8();
        if (!QTest::currentTestFunction())
            qFatal("%s", message.constData());
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        // Closed once its own event loop runs, so that the code that showed it goes on.
        QMetaObject::invokeMethod(
            w,
            [w = QPointer<QWidget>(w)] {
                if (!w)
                    return;
                if (auto* dialog = qobject_cast<QDialog*>(w.data()))
                    dialog->reject();
                else
                    w->close();
            },
            Qt::QueuedConnection);
    }

    std::map<int, TExpected> Pending;
    int LastId = 0;
};

inline void InstallModalGuard()
{
    TModalGuard::Instance();
}
Q_COREAPP_STARTUP_FUNCTION(InstallModalGuard)

// Runs the action on the first modal window that matches as soon as one shows (checked from the
// event loop every few milliseconds), once. The caller then opens the window.
inline void OnModalWindow(const TModalGuard::TMatch& match, std::function<void(QWidget*)> action,
                          int timeoutMs = 10000)
{
    const int expected = TModalGuard::Instance().Expect(match);
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, match, action, timeoutMs, expected] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && match(w)) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            TModalGuard::Instance().Done(expected);
            action(w);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            TModalGuard::Instance().Done(expected);
        }
    });
    timer->start(10);
}

// OnModalWindow for the first modal window of type T.
template <class T>
void OnModal(std::function<void(T*)> action, int timeoutMs = 10000)
{
    OnModalWindow([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                  [action](QWidget* w) { action(static_cast<T*>(w)); }, timeoutMs);
}

// Every modal window that matches is awaited while this lives (for a test that answers the
// windows itself).
class TAwaitedModals {
public:
    explicit TAwaitedModals(const TModalGuard::TMatch& match) : Id(TModalGuard::Instance().Expect(match)) {}
    ~TAwaitedModals() { TModalGuard::Instance().Done(Id); }
    TAwaitedModals(const TAwaitedModals&) = delete;
    TAwaitedModals& operator=(const TAwaitedModals&) = delete;

private:
    int Id;
};

// What a message box showed and the button pressed in it.
struct TBoxSeen {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QStringList Buttons;   // sorted
};

// Presses the button with the given text in the next message box and records the box.
inline void AnswerBox(TBoxSeen* seen, const QString& button)
{
    OnModal<QMessageBox>([seen, button](QMessageBox* box) {
        if (seen) {
            seen->Caption = box->windowTitle();
            seen->Text = box->text();
            seen->Icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                seen->Buttons.append(b->text());
            // The platform decides where each button stands.
            seen->Buttons.sort();
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) {
                b->click();
                return;
            }
        box->reject();
    });
}

// Waits until the condition holds or the time is up, running the event loop (generous, for a
// loaded machine).
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace vxtest
