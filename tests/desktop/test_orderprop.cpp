/*
 * Drives the order properties dialog through ExecuteOrderProp against a demo catalog whose
 * registry holds two registered order numbers, A-7 and B-2. Each test queues a callback with
 * OnModal that works the dialog while it is open and copies what it sees into locals. After the
 * dialog closes, the test checks the order, the price-changed flag, the setup defaults and the
 * messages collected by Script. init rebuilds the order as A-7 with freshly loaded rates before
 * every test, so no test sees another's edits; the registry rows and the message routing last for
 * the whole run.
 */
#include "core/config/vxfSetup.h"
#include "core/db/DM.h"
#include "core/db/Schema.h"
#include "core/engine/CatalogService.h"
#include "core/foundation/UserInteraction.h"
#include "core/install/DemoCatalog.h"
#include "core/model/vxfOrder.h"
#include "core/orders/OrderSaving.h"
#include "desktop/common/NumEdit.h"
#include "desktop/orders/OrderPropDlg.h"
#include "DemoCatalogFixture.h"
#include "GuiTestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace vx;
using namespace vxtest;

namespace {

// Closes a dialog left open by a failed check, so that the test goes on.
struct TCloser {
    // Not owned: the dialog must still exist when the closer leaves scope at the end of the
    // callback.
    QDialog* Dialog;
    ~TCloser()
    {
        // After the callback's own accept or reject the dialog is already hidden, so on the normal
        // path the closer does nothing.
        if (Dialog->isVisible())
            Dialog->reject();
    }
};

// Returns the item data keys in row order, not the shown captions, so codes can be compared
// directly.
QStringList Keys(TLookupCombo* combo)
{
    QStringList keys;
    for (int i = 0; i < combo->count(); ++i)
        keys << combo->itemData(i).toString();
    return keys;
}

// Flattens each row into column 0, '=', column 1. For example, the EUR row showing 98,5000 becomes
// EUR=98,5000, so a whole list compares as one QStringList.
QStringList RateTexts(QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1);
    return texts;
}

} // namespace

class TestOrderProp : public QObject {
    Q_OBJECT

    std::unique_ptr<TDemoCatalogFixture> Demo;
    // Records every message the dialog shows. ScopedUI routes messages here from initTestCase
    // until cleanupTestCase.
    TScriptedInteraction Script;
    std::unique_ptr<TScopedUI> ScopedUI;
    // Rebuilt by init before every test, so edits saved by one dialog never reach the next test.
    std::unique_ptr<TvxfOrder> Order;

    // Adds one row to the order list, giving number validation an existing number to collide with.
    // The table is closed after Post, so each call opens it again.
    void Register(const QString& no, QDate date)
    {
        TTable& t = DM().T_OrderList;
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("No"))->SetAsString(no);
        t.FieldByName(QStringLiteral("RegDate"))->SetAsDateTime(TDateTime::FromDate(date));
        t.Post();
        t.Close();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Demo = std::make_unique<TDemoCatalogFixture>(QStringLiteral("absent.ini"));
        QVERIFY(Demo->Opened);
        // The registry is connected and its schema ensured before the Register calls below write
        // to T_OrderList.
        QDir().mkpath(Demo->Path() + QStringLiteral("/registry"));
        Demo->DM().ConnectRegistry(Demo->Path() + QStringLiteral("/registry"));
        EnsureSchema(Demo->DM().DB_Registry, Alias::Registry);
        // The orders directory lives inside the demo directory; cleanupTestCase clears RunPaths
        // again.
        RunPaths().OrdersDir = Demo->Path() + QStringLiteral("/orders");
        QDir().mkpath(RunPaths().OrdersDir);
        // From here on, the dialogs' messages are recorded in Script, which the warning checks
        // rely on.
        ScopedUI = std::make_unique<TScopedUI>(&Script);
        // A-7 is the test order's own number and must not be refused. B-2, registered on
        // 30.11.2023, is the number numberValidation types in lower case.
        Register(QStringLiteral("A-7"), QDate(2024, 3, 5));
        Register(QStringLiteral("B-2"), QDate(2023, 11, 30));
    }

    void cleanupTestCase()
    {
        // Message routing ends before the fixture is destroyed, in the reverse order of setup.
        ScopedUI.reset();
        Demo.reset();
        RunPaths().Clear();
    }

    void init()
    {
        // Drops the previous test's messages, so Script.texts() holds only this test's.
        Script.clear();
        Order = std::make_unique<TvxfOrder>();
        Order->OrderNo = QStringLiteral("A-7");
        Order->Customer = QStringLiteral("Иванов");
        Order->RegDate = TDateTime::FromDate(QDate(2024, 3, 5));
        Order->FurnSys = QStringLiteral("110");
        Order->ProfSys = QStringLiteral("V70");
        Order->Handle = QStringLiteral("VK-HANDLE");
        Order->Material = 1;
        Order->NDSTax = 18;
        Order->Currency = 1;
        // Fills the order's rates. Later checks rely on three rates, with EUR at index 1 at 98.5
        // and USD at 91.25.
        LoadRates(Order->Rates);
    }

    // OK without changes never finds the order's own registered number; only the customer
    // changed is no price-relevant change.
    void okWithoutChangesAndCustomerOnly()
    {
        // TCloser rejects the dialog if a QCOMPARE fails and returns from the callback early, so
        // ExecuteOrderProp still returns.
        OnModal<TOrderPropDlg>([&](TOrderPropDlg* d) {
            TCloser closer{d};
            QCOMPARE(d->windowTitle(), QStringLiteral("Заказ"));
            QCOMPARE(d->PageControl->currentWidget(), d->TS_1);
            QCOMPARE(d->OrderNoEdit->text(), QStringLiteral("A-7"));
            QCOMPARE(d->RegDateEdit->date(), QDate(2024, 3, 5));
            QCOMPARE(d->FurnSysEdit->currentText(), SystemName(QStringLiteral("110")));
            // The leading and trailing spaces are expected to be trimmed when the customer is
            // written back.
            d->CustomerEdit->setText(QStringLiteral("  Петров "));
            d->accept();
        });
        // Starts as true, so the later check proves that ExecuteOrderProp clears the flag rather
        // than leaving it untouched.
        bool priceChanged = true;
        QVERIFY(ExecuteOrderProp(nullptr, *Order, priceChanged));
        // No message at all: accepting the order's own number A-7 must not raise the
        // already-registered warning.
        QVERIFY(Script.Shown.isEmpty());
        QVERIFY(!priceChanged);
        QCOMPARE(Order->Customer, QStringLiteral("Петров"));
        QCOMPARE(Order->OrderNo, QStringLiteral("A-7"));
        QCOMPARE(Order->Handle, QStringLiteral("VK-HANDLE"));
        QCOMPARE(Order->RateCount(), 3);
        // On OK the fittings system is also stored as the setup default.
        QCOMPARE(Setup().TechDefaults.FurnSys, QStringLiteral("110"));
    }

    // A number registered in any letter case keeps the dialog open with a warning; Cancel writes
    // nothing.
    void numberValidation()
    {
        // A sentinel value: it shows that Cancel leaves the setup defaults untouched.
        Setup().DefHandle = QStringLiteral("before");
        QStringList warnings;
        bool stayedOpen = true;
        OnModal<TOrderPropDlg>([&](TOrderPropDlg* d) {
            TCloser closer{d};
            // The dialog starts on another page, so the check below shows that a refused number
            // brings back the first page.
            d->PageControl->setCurrentWidget(d->TS_2);
            // Lower-case b-2 still matches the registered B-2, so the registry lookup ignores
            // letter case.
            d->OrderNoEdit->setText(QStringLiteral("b-2"));
            d->accept();
            stayedOpen = stayedOpen && d->isVisible() && d->PageControl->currentWidget() == d->TS_1;
            // A number made only of a space counts as empty and gives the second warning.
            d->OrderNoEdit->setText(QStringLiteral(" "));
            d->accept();
            stayedOpen = stayedOpen && d->isVisible();
            warnings = Script.texts();
            d->reject();
        });
        bool priceChanged = false;
        // Cancel makes ExecuteOrderProp return false, and the order keeps A-7.
        QVERIFY(!ExecuteOrderProp(nullptr, *Order, priceChanged));
        QVERIFY(stayedOpen);
        QCOMPARE(warnings, QStringList({QStringLiteral("Заказ с номером b-2 был зарегистрирован 30.11.2023!\r\n"
                                                       "Укажите другой номер заказа."),
                                        QStringLiteral("Не указан номер заказа!")}));
        QCOMPARE(Order->OrderNo, QStringLiteral("A-7"));
        QCOMPARE(Setup().DefHandle, QStringLiteral("before"));

        // A number absent from the registry is accepted and written to the order.
        OnModal<TOrderPropDlg>([&](TOrderPropDlg* d) {
            TCloser closer{d};
            d->OrderNoEdit->setText(QStringLiteral("C-3"));
            d->accept();
        });
        QVERIFY(ExecuteOrderProp(nullptr, *Order, priceChanged));
        QCOMPARE(Order->OrderNo, QStringLiteral("C-3"));
    }

    // A VAT rate outside 0 to 100, and a rate of 0, keep the dialog open on the currency page with
    // a warning naming what is wrong; Cancel then writes nothing.
    void vatAndRatesOutOfRange()
    {
        QStringList warnings;
        bool stayedOpen = true;
        OnModal<TOrderPropDlg>([&](TOrderPropDlg* d) {
            TCloser closer{d};
            // 150 lies outside 0 to 100, so accept must refuse it and show the currency page TS_5.
            d->NDSTaxEdit->SetValueText(QStringLiteral("150"));
            d->accept();
            stayedOpen = stayedOpen && d->isVisible() && d->PageControl->currentWidget() == d->TS_5;
            d->NDSTaxEdit->SetValueText(QStringLiteral("20"));
            // Row 1 is EUR. Return on the focused list opens the in-place rate editor, where 0 is
            // typed and committed.
            QTreeWidgetItem* eur = d->ListView->topLevelItem(1);
            d->ListView->setFocus();
            d->ListView->setCurrentItem(eur);
            QTest::keyClick(d->ListView, Qt::Key_Return);
            d->RateEdit->selectAll();
            QTest::keyClicks(d->RateEdit, QStringLiteral("0"));
            QTest::keyClick(d->RateEdit, Qt::Key_Return);
            // Switching to the first page beforehand shows that the rate refusal itself brings
            // TS_5 back.
            d->PageControl->setCurrentWidget(d->TS_1);
            d->accept();
            stayedOpen = stayedOpen && d->isVisible() && d->PageControl->currentWidget() == d->TS_5;
            warnings = Script.texts();
            d->reject();
        });
        bool priceChanged = false;
        QVERIFY(!ExecuteOrderProp(nullptr, *Order, priceChanged));
        QVERIFY(stayedOpen);
        // Exactly two warnings: the VAT one, and then, with VAT already fixed to 20, the one
        // naming EUR.
        QCOMPARE(warnings, QStringList({QStringLiteral("Ставка НДС должна быть от 0 до 100%!"),
                                        QStringLiteral("Курс валюты [EUR] должен быть больше нуля!")}));
        // After Cancel, the order's VAT and EUR rate stay as init set them.
        QCOMPARE(Order->NDSTax, 18.0f);
        QCOMPARE(Order->Rate(1)->Rate, 98.5f);
    }

    // The in-place editor: Enter keeps the value, Escape the previous rate; the current rates come
    // back from the table with the opening currency selected; currency and VAT are price-relevant.
    void ratesAndCurrency()
    {
        // Currency 2 appears as combo index 1. Setting EUR to 100 gives the editor a known
        // starting text.
        Order->Currency = 2;
        Order->Rate(1)->Rate = 100;
        QStringList afterEnter, afterEscape, afterReset;
        int comboAfterReset = -2;
        bool editorShown = false, editorAtCell = false;
        OnModal<TOrderPropDlg>([&](TOrderPropDlg* d) {
            TCloser closer{d};
            d->PageControl->setCurrentWidget(d->TS_5);
            QCOMPARE(d->CurrencyCombo->currentIndex(), 1);
            QTreeWidgetItem* eur = d->ListView->topLevelItem(1);
            d->ListView->setFocus();
            d->ListView->setCurrentItem(eur);
            QTest::keyClick(d->ListView, Qt::Key_Return);
            editorShown = d->RateEdit->isVisible() && d->RateEditing();
            // The editor sits over the rate cell: x is 2 pixels past the width of column 0, and y
            // is the top of the row.
            editorAtCell = d->RateEdit->x() == d->ListView->columnWidth(0) + 2
                           && d->RateEdit->y() == d->ListView->visualItemRect(eur).top();
            // Rates are shown with four decimals and a comma separator.
            QCOMPARE(d->RateEdit->text(), QStringLiteral("100,0000"));
            d->RateEdit->selectAll();
            QTest::keyClicks(d->RateEdit, QStringLiteral("3,5123"));
            QTest::keyClick(d->RateEdit, Qt::Key_Return);
            afterEnter = RateTexts(d->ListView);
            QVERIFY(!d->RateEdit->isVisible());

            // A double click on column 1 reopens the editor. Escape must drop the typed 9 and keep
            // the dialog open, so the list still shows 3,5123.
            Q_EMIT d->ListView->itemDoubleClicked(eur, 1);
            d->RateEdit->selectAll();
            QTest::keyClicks(d->RateEdit, QStringLiteral("9"));
            QTest::keyClick(d->RateEdit, Qt::Key_Escape);
            QVERIFY(d->isVisible());
            afterEscape = RateTexts(d->ListView);
            // The edit lives in the dialog's working rates; the order is unchanged until OK.
            QCOMPARE(d->WorkingRates().at(1).Rate, 3.5123f);

            // Index 2 is picked first to show that CurrencyBut reloads the rates from the table
            // and moves the combo back to the opening currency, index 1.
            d->CurrencyCombo->setCurrentIndex(2);
            d->CurrencyBut->click();
            afterReset = RateTexts(d->ListView);
            comboAfterReset = d->CurrencyCombo->currentIndex();

            // The final pick, index 2, is saved as currency 3 together with VAT 20.
            d->CurrencyCombo->setCurrentIndex(2);
            d->NDSTaxEdit->SetValueText(QStringLiteral("20"));
            d->accept();
        });
        bool priceChanged = false;
        QVERIFY(ExecuteOrderProp(nullptr, *Order, priceChanged));
        QVERIFY(editorShown);
        QVERIFY(editorAtCell);
        const QStringList edited = {QStringLiteral("руб.=1,0000"), QStringLiteral("EUR=3,5123"), QStringLiteral("USD=91,2500")};
        QCOMPARE(afterEnter, edited);
        QCOMPARE(afterEscape, edited);
        QCOMPARE(afterReset, QStringList({QStringLiteral("руб.=1,0000"), QStringLiteral("EUR=98,5000"),
                                          QStringLiteral("USD=91,2500")}));
        QCOMPARE(comboAfterReset, 1);
        // Currency and VAT both changed, so the price flag is raised.
        QVERIFY(priceChanged);
        QCOMPARE(Order->Currency, 3);
        QCOMPARE(Order->NDSTax, 20.0f);
        // EUR is back at the table's 98.5, because the reset replaced the edited 3.5123 before OK.
        QCOMPARE(Order->Rate(1)->Rate, 98.5f);
        // Currency and VAT are also stored as setup defaults.
        QCOMPARE(Setup().CurCurrency, 3);
        QCOMPARE(Setup().NDSTax, 20.0f);
    }

    // The look-up lists read their rows under the filter of the moment and leave the tables
    // unfiltered; Delete clears the handle; the codes go back as integers.
    void lookUpLists()
    {
        QStringList systems, handles, falz;
        QString handleAfterDelete;
        OnModal<TOrderPropDlg>([&](TOrderPropDlg* d) {
            TCloser closer{d};
            // The keys are read right after LoadRows, before the later steps change the system and
            // the handle.
            d->FurnSysEdit->LoadRows();
            systems = Keys(d->FurnSysEdit);
            d->HandleEdit->LoadRows();
            handles = Keys(d->HandleEdit);
            falz = Keys(d->FalzCombo);
            d->PageControl->setCurrentWidget(d->TS_2);
            d->HandleEdit->setFocus();
            // Delete on the focused handle combo clears its key, and that empty handle is what
            // reaches the order.
            QTest::keyClick(d->HandleEdit, Qt::Key_Delete);
            handleAfterDelete = d->HandleEdit->Key();
            d->FalzCombo->setCurrentIndex(1);
            // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
            // user pick would emit it.
            Q_EMIT d->FalzCombo->activated(1);
            // Without a fittings system the handle list cannot be filtered.
            d->FurnSysEdit->SetKey(QString());
            // Opening the handle list with no system gives the single message checked at the end,
            // which names an empty system in brackets.
            d->HandleEdit->showPopup();
            d->accept();
        });
        bool priceChanged = false;
        QVERIFY(ExecuteOrderProp(nullptr, *Order, priceChanged));
        // Only systems 110 and 210 are listed.
        QCOMPARE(systems, QStringList({QStringLiteral("110"), QStringLiteral("210")}));
        QVERIFY(handles.contains(QStringLiteral("VK-HANDLE")));
        // Each listed handle must exist as a complect in groups 30 to 32; a failing handle's name
        // is printed.
        for (const QString& h : handles) {
            QVERIFY(FindComplect(h));
            const int group = ComplectGroup(h);
            QVERIFY2(group >= 30 && group <= 32, qPrintable(h));
        }
        // The filters used while loading the lists must be gone afterwards.
        QVERIFY(!DM().T_SysList.Filtered());
        QVERIFY(!DM().T_FrnComp.Filtered());
        QCOMPARE(handleAfterDelete, QString());
        QCOMPARE(Order->Handle, QString());
        QCOMPARE(Order->FurnSys, QString());
        // FalzType takes the integer form of the key at combo row 1.
        QCOMPARE(Order->FalzType, falz.at(1).toInt());
        QVERIFY(falz.size() > 1);
        QCOMPARE(Script.texts(), QStringList({QStringLiteral("В БД отсутствуют данные для системы []!")}));
    }

    void lastOrderNumberAndNotes()
    {
        QStringList infos;
        OnModal<TOrderPropDlg>([&](TOrderPropDlg* d) {
            TCloser closer{d};
            QTest::keyClick(d->OrderNoEdit, Qt::Key_Return, Qt::ControlModifier);
            WriteLastOrderNumber(QStringLiteral("З-15"));
            // The button reports the number just stored but leaves the field at A-7.
            d->NextNoButClick();
            infos = Script.texts();
            QCOMPARE(d->OrderNoEdit->text(), QStringLiteral("A-7"));
            d->Memo->setPlainText(QStringLiteral("первая\nвторая"));
            d->accept();
        });
        bool priceChanged = false;
        QVERIFY(ExecuteOrderProp(nullptr, *Order, priceChanged));
        QCOMPARE(infos, QStringList({QStringLiteral("Номер последнего заказа: ???"),
                                     QStringLiteral("Номер последнего заказа: З-15")}));
        // Each memo line becomes its own Notes entry.
        QCOMPARE(Order->Notes, QStringList({QStringLiteral("первая"), QStringLiteral("вторая")}));
        // Removes the stored number so that later runs start without one.
        QFile::remove(LastOrderNumberFile());
    }

    // Tab leaves the registration date instead of stepping to its month: what is typed next
    // lands in the next field and the date stays.
    void tabLeavesTheRegistrationDate()
    {
        // Shown directly rather than through ExecuteOrderProp, because focus and key checks need
        // an active window; d is destroyed when the test ends.
        TOrderPropDlg d;
        d.Prepare(*Order);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(d.RegDateEdit->isEnabled());
        // Focus arrives as it would by Tab, which is the case where Tab must move on.
        d.RegDateEdit->setFocus(Qt::TabFocusReason);
        QVERIFY(d.RegDateEdit->hasFocus());
        QTest::keyClick(d.RegDateEdit, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        // Focus must have moved to a widget outside the date editor, not to one of its inner
        // parts.
        QVERIFY(next && next != d.RegDateEdit && !d.RegDateEdit->isAncestorOf(next));
        QTest::keyClicks(next, QStringLiteral("7"));
        // The typed 7 went elsewhere, so the date is unchanged.
        QCOMPARE(d.RegDateEdit->date(), QDate(2024, 3, 5));
    }

    // With VALTRIX_SHOTS set to a directory, each page is saved as a picture there.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VALTRIX_SHOTS");
        // Skipped unless the variable is set, so normal runs write no files.
        if (dir.isEmpty())
            QSKIP("VALTRIX_SHOTS not set");
        // Every field is filled so that each page has content in its picture.
        Order->AltOrderNo = QStringLiteral("С-0042");
        Order->ObjectName = QStringLiteral("Коттедж, 2 этаж");
        Order->Address = QStringLiteral("г. Тверь, ул. Садовая, 12");
        Order->Phones = QStringLiteral("+7 4822 55-12-34");
        Order->Rem = QStringLiteral("срочно");
        Order->InnerProfColor = Order->OuterProfColor = QStringLiteral("WHITE");
        Order->FurnColor = QStringLiteral("SILVER");
        Order->FalzType = 101;
        Order->Notes = {QStringLiteral("Монтаж в мае.")};
        TOrderPropDlg d;
        d.Prepare(*Order);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Each tab is made current and given 50 ms to paint before the grab. Files are numbered
        // from 1.
        for (int i = 0; i < d.PageControl->count(); ++i) {
            d.PageControl->setCurrentIndex(i);
            QTest::qWait(50);
            QVERIFY(d.grab().save(QStringLiteral("%1/orderprop_%2.png").arg(dir).arg(i + 1)));
        }
    }
};

QTEST_MAIN(TestOrderProp)
#include "test_orderprop.moc"
