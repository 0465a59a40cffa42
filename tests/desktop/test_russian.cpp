/*
 * Checks that Qt's built-in texts come out in Russian once the Qt translations are installed: the
 * message box's standard buttons, the non-native file dialog, the file list headers and the page
 * set-up strings. It also checks the buttons of two of the program's own dialogs, and that Tab and
 * Shift+Tab move focus out of the date field without changing its date. ButtonTexts collects the
 * texts of all button boxes, sorted.
 */
#include "core/foundation/QtTranslations.h"
#include "desktop/common/DateEdit.h"
#include "desktop/main/ConfigListDlg.h"
#include "desktop/main/OptionsDlg.h"
#include "GuiTestSupport.h"
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace vx;
using namespace vxtest;

// Lets the enum be a data column type for QFETCH.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

QStringList ButtonTexts(const QWidget* dialog)
{
    QStringList texts;
    // Every button box in the dialog is searched, and sorting makes the result independent of
    // layout order.
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (const QAbstractButton* b : box->buttons())
            texts.append(b->text());
    texts.sort();
    return texts;
}

} // namespace

// Qt's own texts and the program's buttons speak Russian; the date field lets Tab go on.
class TestRussian : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installs the translations once for all tests; if that fails, the tests that follow are not
    // run.
    void initTestCase() { QVERIFY(InstallQtTranslations()); }

    void messageBoxStandardButtons_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("ok") << QMessageBox::Ok << "OK";
        QTest::newRow("cancel") << QMessageBox::Cancel << "Отмена";
        // The ampersand marks the keyboard mnemonic, and "OK" stays untranslated.
        QTest::newRow("yes") << QMessageBox::Yes << "&Да";
        QTest::newRow("no") << QMessageBox::No << "&Нет";
        QTest::newRow("save") << QMessageBox::Save << "Сохранить";
        QTest::newRow("close") << QMessageBox::Close << "Закрыть";
    }
    void messageBoxStandardButtons()
    {
        QFETCH(QMessageBox::StandardButton, button);
        QFETCH(QString, caption);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("?"), button);
        QCOMPARE(box.button(button)->text(), caption);
    }

    // Qt's own file dialog (the program always uses it): buttons and the columns of the list.
    void fileDialog()
    {
        QFileDialog dialog;
        // Without this option no Qt widgets would exist to search for buttons.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(ButtonTexts(&dialog), QStringList({QStringLiteral("&Открыть"), QStringLiteral("Отмена")}));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QCOMPARE(ButtonTexts(&dialog), QStringList({QStringLiteral("&Сохранить"), QStringLiteral("Отмена")}));
        // A separate model yields the same header texts that the dialog's list shows.
        QFileSystemModel model;
        QStringList columns;
        for (int i = 0; i < model.columnCount(); ++i)
            columns.append(model.headerData(i, Qt::Horizontal).toString());
        QCOMPARE(columns, QStringList({QStringLiteral("Имя"), QStringLiteral("Размер"), QStringLiteral("Тип"),
                                       QStringLiteral("Дата изменения")}));
        // The page set-up dialog takes its texts from the same translation.
        QCOMPARE(QCoreApplication::translate("QPageSetupWidget", "Orientation"), QStringLiteral("Ориентация"));
    }

    // The buttons the program's own dialogs create.
    void programDialogButtons()
    {
        const QStringList okCancel{QStringLiteral("OK"), QStringLiteral("Отмена")};
        // Buttons are checked without showing the dialogs.
        TConfigListDlg chooser;
        QCOMPARE(ButtonTexts(&chooser), okCancel);
        TOptionsDlg options;
        QCOMPARE(ButtonTexts(&options), okCancel);
    }

    // Tab and Shift+Tab leave the date field; the date keeps what was typed into the next field.
    void tabLeavesTheDateField()
    {
        QWidget form;
        auto* before = new QLineEdit(&form);
        auto* date = new TDateEdit(&form);
        auto* after = new QLineEdit(&form);
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addWidget(after);
        date->setDate(QDate(2024, 3, 5));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        date->setFocus(Qt::TabFocusReason);
        QVERIFY(date->hasFocus());
        QTest::keyClick(date, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        // Typing goes to whichever widget now has focus, so the date stays 5 March 2024.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
        QCOMPARE(after->text(), QStringLiteral("12"));
        QCOMPARE(date->date(), QDate(2024, 3, 5));

        date->setFocus(Qt::BacktabFocusReason);
        // Backtab with Shift moves focus back to the field before the date.
        QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(before->hasFocus());
        QCOMPARE(date->date(), QDate(2024, 3, 5));
        QCOMPARE(date->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    }
};

QTEST_MAIN(TestRussian)
#include "test_russian.moc"
