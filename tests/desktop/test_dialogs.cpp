/*
 * Tests the dialog layer and its widgets: message boxes, yes/no/cancel and two-button questions,
 * the alternative choice, the number edit and the process window. Most tests first register a
 * handler with AnswerBox or OnModal, then call the code that shows the modal window. The handler
 * records the caption, text, buttons or state it saw and closes the window, so the handler must be
 * set before the showing call. The last pair of tests works as parent and child:
 * aBoxNobodyWaitsForFailsTheTestAtOnce starts this same program with an environment variable, and
 * only then does strayBoxes show its unanswered boxes.
 */
#include "desktop/common/AniForm.h"
#include "desktop/common/BtnDlg2.h"
#include "desktop/common/DBLookup2Dlg.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/NumEdit.h"
#include "GuiTestSupport.h"
#include <QClipboard>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTreeWidget>
#include <QtTest>

using namespace vx;
using namespace vxtest;

// Registers the icon enum with Qt's meta-type system so that it can be a data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(QMessageBox::Icon)

class TestDialogs : public QObject {
    Q_OBJECT

    TDialogInteraction Dialogs;

private Q_SLOTS:
    // Each row picks which Dialogs method messageBoxes calls (kind), which button text the handler
    // presses (press), and what the box must show. Only the confirm rows answered with "OK" expect
    // true.
    void messageBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("result");
        const QStringList ok{QStringLiteral("OK")};
        const QStringList okCancel{QStringLiteral("OK"), QStringLiteral("Отмена")};
        const QStringList okAbort{QStringLiteral("OK"), QStringLiteral("Прервать")};   // sorted
        QTest::newRow("warning") << 0 << "OK" << QMessageBox::Warning << "Предупреждение" << ok << false;
        QTest::newRow("error") << 1 << "OK" << QMessageBox::Critical << "Ошибка" << ok << false;
        QTest::newRow("info") << 2 << "OK" << QMessageBox::Information << "Информация" << ok << false;
        // The plain message has no caption of its own, so the application name is expected.
        QTest::newRow("plain") << 3 << "OK" << QMessageBox::NoIcon << QCoreApplication::applicationName() << ok << false;
        QTest::newRow("confirm OK") << 4 << "OK" << QMessageBox::Question << "Подтверждение" << okCancel << true;
        QTest::newRow("confirm Cancel") << 4 << "Отмена" << QMessageBox::Question << "Подтверждение" << okCancel << false;
        // An empty press is the box closed without any button; for a confirmation it counts as a
        // refusal.
        QTest::newRow("confirm closed") << 4 << "" << QMessageBox::Question << "Подтверждение" << okCancel << false;
        QTest::newRow("abort OK") << 5 << "OK" << QMessageBox::Question << "Подтверждение" << okAbort << true;
        QTest::newRow("abort Abort") << 5 << "Прервать" << QMessageBox::Question << "Подтверждение" << okAbort << false;
    }

    void messageBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, press);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        QFETCH(bool, result);
        TBoxSeen seen;
        AnswerBox(&seen, press);
        // The text is given with CRLF, and the comparison below expects a single LF. This checks
        // that line breaks are normalised before the box shows them.
        const QString text = QStringLiteral("Ошибка сохранения заказа!\r\n(диск полон)");
        bool answer = false;
        // Kinds 0 to 3 return nothing, so answer stays false and matches the false result in their
        // rows.
        switch (kind) {
        case 0: Dialogs.ShowWarning(text); break;
        case 1: Dialogs.ShowError(text); break;
        case 2: Dialogs.ShowInfo(text); break;
        case 3: Dialogs.ShowMessage(text); break;
        case 4: answer = Dialogs.Confirm(text); break;
        case 5: answer = Dialogs.ConfirmAbort(text); break;
        }
        QCOMPARE(seen.Icon, icon);
        QCOMPARE(seen.Caption, caption);
        QCOMPARE(seen.Buttons, buttons);
        QCOMPARE(seen.Text, QStringLiteral("Ошибка сохранения заказа!\n(диск полон)"));
        QCOMPARE(answer, result);
    }

    // A short question is never narrower than its caption, which a window manager would cut.
    void aShortTextKeepsTheCaptionWhole()
    {
        int width = 0;
        // Records the box's width and rejects it. This handler must exist before Confirm below, or
        // nothing would close the box.
        OnModal<QMessageBox>([&](QMessageBox* box) {
            width = box->width();
            box->reject();
        });
        Dialogs.Confirm(QStringLiteral("Да?"));
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The box must fit the bold-rendered confirmation caption plus a 100-pixel margin, even
        // though "Да?" alone is much narrower.
        QVERIFY(width >= QFontMetrics(bold).horizontalAdvance(ConfirmCaption) + 100);
    }

    void errorDetailShowsTheDetailInBrackets()
    {
        TBoxSeen seen;
        AnswerBox(&seen, QStringLiteral("OK"));
        Dialogs.ShowErrorDetail(QStringLiteral("Ошибка расчета!"), QStringLiteral("Позиция 003"));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        // The detail goes on a new line of its own, wrapped in square brackets.
        QCOMPARE(seen.Text, QStringLiteral("Ошибка расчета!\n[Позиция 003]"));
    }

    void yesNoCancel()
    {
        // The empty press stands for a box closed without a button, and it counts as Cancel.
        const QList<std::pair<QString, TYesNoCancel>> cases = {
            {QStringLiteral("Да"), TYesNoCancel::Yes},
            {QStringLiteral("Нет"), TYesNoCancel::No},
            {QStringLiteral("Отмена"), TYesNoCancel::Cancel},
            {QString(), TYesNoCancel::Cancel},   // closed
        };
        // A fresh record and a fresh AnswerBox are set up for every case, so each box's buttons
        // are checked separately.
        for (const auto& [press, expected] : cases) {
            TBoxSeen seen;
            AnswerBox(&seen, press);
            QCOMPARE(AskYesNoCancel(QStringLiteral("Сохранить заказ?")), expected);
            QCOMPARE(seen.Buttons, QStringList({QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")}));
        }
    }

    // A box takes the wait cursor down while it shows and puts it back afterwards.
    void waitCursorGivesWayToABox()
    {
        // BeginWait must install the wait cursor as the application's override cursor. The checks
        // below rely on that.
        Dialogs.BeginWait();
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        Qt::CursorShape during = Qt::WaitCursor;
        OnModal<QMessageBox>([&](QMessageBox* box) {
            // No override cursor at all also counts as the arrow, so the box may either remove the
            // wait cursor or replace it.
            during = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
            box->accept();
        });
        Dialogs.ShowError(QStringLiteral("Ошибка!"));
        QCOMPARE(during, Qt::ArrowCursor);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        Dialogs.EndWait();
        QVERIFY(!QApplication::overrideCursor());
        // Without a wait cursor a box changes nothing.
        AnswerBox(nullptr, QStringLiteral("OK"));
        Dialogs.ShowInfo(QStringLiteral("Готово"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void twoButtonQuestion()
    {
        // Presses 1 and 2 click the matching button and 0 rejects the dialog. The expected answer
        // equals the press, so a rejected dialog returns 0.
        for (int press : {1, 2, 0}) {
            QString caption, text, b1, b2;
            // press is captured by value, so the handler sees this iteration's value.
            OnModal<TBtnDlg2>([&, press](TBtnDlg2* dlg) {
                caption = dlg->windowTitle();
                text = dlg->TextLab->text();
                b1 = dlg->Button1->text();
                b2 = dlg->Button2->text();
                if (press == 1)
                    dlg->Button1->click();
                else if (press == 2)
                    dlg->Button2->click();
                else
                    dlg->reject();
            });
            const int answer = Dialogs.AskTwoButtons(QStringLiteral("Файл существует.\r\nЗаменить?"),
                                                     QStringLiteral("Заменить"), QStringLiteral("Переименовать"),
                                                     QStringLiteral("Экспорт"));
            QCOMPARE(answer, press);
            QCOMPARE(caption, QStringLiteral("Экспорт"));
            // As with message boxes, the CRLF in the question reaches the label as a single LF.
            QCOMPARE(text, QStringLiteral("Файл существует.\nЗаменить?"));
            QCOMPARE(b1, QStringLiteral("Заменить"));
            QCOMPARE(b2, QStringLiteral("Переименовать"));
        }
    }

    // The row current when the choice closes counts, however it was closed.
    void alternativeChoice()
    {
        // Each row holds a key followed by the column texts the grid shows.
        const QList<TUserInteraction::TChoiceRow> rows = {
            {QStringLiteral("A1"), {QStringLiteral("A1"), QStringLiteral("Ручка белая")}},
            {QStringLiteral("A2"), {QStringLiteral("A2"), QStringLiteral("Ручка коричневая")}},
            {QStringLiteral("A3"), {QStringLiteral("A3"), QStringLiteral("Ручка серебро")}},
        };
        for (bool byOK : {true, false}) {
            QString title;
            int count = -1, startRow = -1;
            OnModal<TDBLookup2Dlg>([&, byOK](TDBLookup2Dlg* dlg) {
                title = dlg->windowTitle();
                count = dlg->Grid->model()->rowCount();
                // startRow is read before the handler moves the selection; the check below expects
                // the grid to open on row 0.
                startRow = dlg->Grid->currentIndex().row();
                dlg->Grid->SelectRow(2);
                byOK ? dlg->accept() : dlg->reject();
            });
            // The return value is the zero-based index of the row the handler selected, 2, whether
            // the dialog was accepted or rejected.
            QCOMPARE(Dialogs.ChooseAlternative(QStringLiteral("Выберите ручку"), QStringLiteral("Альтернативы"), rows), 2);
            QCOMPARE(title, QStringLiteral("Альтернативы"));
            QCOMPARE(count, 3);
            QCOMPARE(startRow, 0);
        }
    }

    void numEditTyping_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("normalised");
        // Typed text is filtered key by key (shown), then rewritten when focus leaves
        // (normalised). For example, "1234567" with 5 digits stops at "12345", and letters and a
        // second minus are dropped.
        QTest::newRow("integer full") << int(nsInteger) << 5 << 0 << "1234567" << "12345" << "12345";
        QTest::newRow("no letters") << int(nsInteger) << 5 << 0 << "1a2b" << "12" << "12";
        QTest::newRow("minus first only") << int(nsInteger) << 5 << 0 << "-12-3" << "-123" << "-123";
        QTest::newRow("integer no separator") << int(nsInteger) << 5 << 0 << "12,5" << "125" << "125";
        // With 2 decimals, "12,345" keeps "12,34": the third fraction digit is refused.
        QTest::newRow("float fraction full") << int(nsFloat) << 5 << 2 << "12,345" << "12,34" << "12,34";
        QTest::newRow("float one separator") << int(nsFloat) << 5 << 2 << "1,2,3" << "1,23" << "1,23";
        // ",5" stays as typed while editing. On leaving, it gains a leading zero and is padded to
        // two decimals: "0,50".
        QTest::newRow("float padded") << int(nsFloat) << 5 << 2 << ",5" << ",5" << "0,50";
        // Empty text becomes zero, written with the configured single decimal.
        QTest::newRow("empty is zero") << int(nsFloat) << 5 << 1 << "" << "" << "0,0";
    }

    void numEditTyping()
    {
        QFETCH(int, style);
        QFETCH(int, digits);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, normalised);
        // A second line edit in the same window gives focus somewhere to go, because normalisation
        // happens when the edit loses focus. The window must be active for focus changes to take
        // effect.
        QWidget window;
        auto* edit = new TNumEdit(&window, TNumStyle(style), digits, decimals);
        auto* other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        other->setFocus();   // leaving normalises
        QCOMPARE(edit->text(), normalised);
    }

    void numEditDeletingTheSeparatorTakesTheFraction()
    {
        TNumEdit edit(nullptr, nsFloat, 5, 2);
        edit.SetAsFloat(12.75);
        QCOMPARE(edit.text(), QStringLiteral("12,75"));
        // Position 3 in "12,75" sits just after the comma. Backspace there removes the separator,
        // and the fraction goes with it.
        edit.setCursorPosition(3);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("12"));
        edit.SetAsFloat(3.5);
        // In "3,5", position 1 sits just before the comma, so Delete removes the separator and the
        // fraction.
        edit.setCursorPosition(1);
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QStringLiteral("3"));
        // Values read and written through the rules; a new style clears the text.
        edit.SetValueText(QStringLiteral("7,125"));
        // "7,125" is held to two decimals as "7,12", and AsInteger reads 7 from it.
        QCOMPARE(edit.text(), QStringLiteral("7,12"));
        QCOMPARE(edit.AsInteger(), 7);
        edit.SetStyle(nsInteger);
        QVERIFY(edit.text().isEmpty());
        // Pasted text must be text the keyboard could type.
        edit.SetAsInteger(5);
        // "12x" could not be typed, so the whole paste is refused and the selected "5" stays. "42"
        // passes and replaces it.
        QApplication::clipboard()->setText(QStringLiteral("12x"));
        edit.selectAll();
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("5"));
        QApplication::clipboard()->setText(QStringLiteral("42"));
        edit.selectAll();
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("42"));
    }

    // The process window: its texts, and the animation only while it is active.
    void processWindow()
    {
        // A second window is used to take activation away from the process form.
        QWidget other;
        other.resize(200, 100);
        TAniForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Процесс"));
        QCOMPARE(form.MessageLab->text(), QStringLiteral("Процесс..."));
        form.Start(QStringLiteral("Пересчет заказа..."), 10);
        QVERIFY(form.isVisible());
        QCOMPARE(form.MessageLab->text(), QStringLiteral("Пересчет заказа..."));
        QVERIFY(form.Ani->Active());
        const int frame = form.Ani->Frame();
        // Waiting 250 ms gives the animation time to move to another frame while the form is
        // active.
        QTest::qWait(250);
        QVERIFY(form.Ani->Frame() != frame);
        form.SetProgress(7);
        QCOMPARE(form.Progress->value(), 7);

        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // WaitFor polls until the condition holds. The animation must stop once another window is
        // active, and start again when the form is reactivated.
        QVERIFY(WaitFor([&] { return !form.Ani->Active(); }));
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QVERIFY(WaitFor([&] { return form.Ani->Active(); }));
        form.Finish();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Ani->Active());
    }

    // A box the test does not wait for fails the test at once with the box's text, and the code
    // that showed it goes on; the run does not hang waiting for a click. The boxes are shown by
    // strayBoxes, run as a program of its own.
    void aBoxNobodyWaitsForFailsTheTestAtOnce()
    {
        // The child runs this same test binary with only strayBoxes selected. The environment
        // variable keeps strayBoxes from skipping itself.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VX_STRAY_BOXES"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Merged channels put QtTest's FAIL lines and the qInfo output into one stream, which is
        // searched below.
        child.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("strayBoxes")});
        // If the child does not finish within 60 s, it is killed so that this run cannot hang on
        // it.
        if (!child.waitForFinished(60000)) {
            child.kill();   // this process only, by its id
            child.waitForFinished();
            QFAIL("the run with a stray box did not end");
        }
        const QString out = QString::fromUtf8(child.readAll());
        // Finishing well under 30 s shows the child did not sit waiting for clicks.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(out));
        // A non-zero exit code shows that the stray boxes counted as test failures.
        QVERIFY2(child.exitCode() != 0, qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("FAIL!  : TestDialogs::strayBoxes() A window nobody waits for showed: "
                                             "QMessageBox \"Ошибка\": Нежданная ошибка!")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("A window nobody waits for showed: vx::TBtnDlg2 \"Вопрос\": Открыть?")), qPrintable(out));
        // "0 0" means Confirm returned false and AskTwoButtons returned 0, so the code went on
        // past every box.
        QVERIFY2(out.contains(QStringLiteral("after the boxes: 0 0")), qPrintable(out));
    }

    void strayBoxes()
    {
        // In a normal run the variable is unset and the test is skipped. Only the parent test sets
        // it.
        if (qEnvironmentVariableIsEmpty("VX_STRAY_BOXES"))
            QSKIP("shows boxes nobody waits for; run by aBoxNobodyWaitsForFailsTheTestAtOnce");
        Dialogs.ShowError(QStringLiteral("Нежданная ошибка!"));
        const bool confirmed = Dialogs.Confirm(QStringLiteral("Продолжить?"));
        const int button = Dialogs.AskTwoButtons(QStringLiteral("Открыть?"), QStringLiteral("Открыть"),
                                                 QStringLiteral("Не открывать"), QStringLiteral("Вопрос"));
        // Prints the answers the unanswered boxes produced, for the parent to find in the output.
        qInfo("after the boxes: %d %d", int(confirmed), button);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
