/*
 * Dialog for a selection's properties: number, date, name, VAT, rounding mode, currency with its
 * rate list, and notes. Execute calls Prepare to copy the properties into the widgets, runs the
 * dialog modally, and on OK builds them with Props and writes them back. Rates are edited in place
 * by a numeric editor laid over the second column of the rate list; FEditRow holds the row being
 * edited, and FCancelled tells whether Escape ended the edit. done refuses OK while the number is
 * invalid, and ExecuteSelectionProp is the single-call entry.
 */
#include "desktop/selection/SelectionPropDlg.h"
#include "core/config/vxfSetup.h"
#include "core/engine/CatalogService.h"
#include "core/foundation/Error.h"
#include "core/foundation/UserInteraction.h"
#include "core/model/vxfOrderSelection.h"
#include "core/orders/OrderProps.h"
#include "desktop/common/DateEdit.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/NumEdit.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vx {

TSelectionPropDlg::TSelectionPropDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectionPropDlg"));
    setWindowTitle(QStringLiteral("Выборка"));
    // A dialog border without title-bar buttons: it ends with OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    TS_1 = new QWidget;
    TS_1->setObjectName(QStringLiteral("TS_1"));
    SelectionNoEdit = new QLineEdit(TS_1);
    SelectionNoEdit->setObjectName(QStringLiteral("SelectionNoEdit"));
    RegDateEdit = new TDateEdit(TS_1);
    RegDateEdit->setObjectName(QStringLiteral("RegDateEdit"));
    RegDateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    RegDateEdit->setCalendarPopup(true);
    NameEdit = new QLineEdit(TS_1);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    PriceGrpNoCombo = new QComboBox(TS_1);
    PriceGrpNoCombo->setObjectName(QStringLiteral("PriceGrpNoCombo"));
    // Without a setup the combo stays empty, so Prepare sets index -1 and Props falls back to
    // FOpeningPriceGrpNo.
    if (HasSetup())
        PriceGrpNoCombo->addItems(Setup().PriceGroupNames);
    // It is kept hidden and outside any layout, yet it still carries the price group from Prepare
    // to Props.
    PriceGrpNoCombo->hide();
    NDSTaxEdit = new TNumEdit(TS_1, nsFloat, 5, 2);
    NDSTaxEdit->setObjectName(QStringLiteral("NDSTaxEdit"));
    NDSTaxEdit->setMaximumWidth(fontMetrics().averageCharWidth() * 12 + 12);
    RoundModeCombo = new QComboBox(TS_1);
    RoundModeCombo->setObjectName(QStringLiteral("RoundModeCombo"));
    RoundModeCombo->addItems({QStringLiteral("Нет"), QStringLiteral("До мин. торговой величины")});
    CurrencyCombo = new QComboBox(TS_1);
    CurrencyCombo->setObjectName(QStringLiteral("CurrencyCombo"));
    CurrencyCombo->setMinimumContentsLength(12);
    ListView = new QTreeWidget(TS_1);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumnCount(2);
    ListView->setHeaderHidden(true);
    ListView->setRootIsDecorated(false);
    ListView->setAllColumnsShowFocus(true);
    // ListViewClick places the rate editor at this width, so the editor covers only the rate
    // column.
    ListView->setColumnWidth(0, fontMetrics().averageCharWidth() * 16);
    // The filter opens the editor on Enter and clears FCancelled when the list regains focus.
    ListView->installEventFilter(this);
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { ListViewClick(item); });
    // The editor is a child of the viewport so that visualItemRect, which is in viewport
    // coordinates, places it directly over a row.
    RateEdit = new TNumEdit(ListView->viewport(), nsFloat, 8, 4);
    RateEdit->setObjectName(QStringLiteral("RateEdit"));
    RateEdit->setAlignment(Qt::AlignRight);
    RateEdit->hide();
    // The filter ends an edit on Enter, Escape or loss of focus.
    RateEdit->installEventFilter(this);
    CurrencyBut = new QPushButton(QStringLiteral("Установить текущий курс"), TS_1);
    CurrencyBut->setObjectName(QStringLiteral("CurrencyBut"));
    connect(CurrencyBut, &QPushButton::clicked, this, &TSelectionPropDlg::CurrencyButClick);

    auto* number = new QHBoxLayout;
    number->addWidget(SelectionNoEdit, 1);
    number->addSpacing(12);
    number->addWidget(new QLabel(QStringLiteral("От"), TS_1));
    number->addWidget(RegDateEdit);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Выборка №"), number);
    form->addRow(QStringLiteral("Наименование"), NameEdit);
    form->addRow(QStringLiteral("Ставка НДС, %"), NDSTaxEdit);
    form->addRow(QStringLiteral("Режим округления"), RoundModeCombo);
    form->addRow(QStringLiteral("Валюта"), CurrencyCombo);
    auto* rateButtons = new QHBoxLayout;
    rateButtons->addWidget(CurrencyBut);
    rateButtons->addStretch();
    auto* page1 = new QVBoxLayout(TS_1);
    page1->addLayout(form);
    page1->addWidget(new QLabel(QStringLiteral("Курсы валют"), TS_1));
    page1->addWidget(ListView, 1);
    page1->addLayout(rateButtons);

    TS_2 = new QWidget;
    TS_2->setObjectName(QStringLiteral("TS_2"));
    Memo = new QPlainTextEdit(TS_2);
    Memo->setObjectName(QStringLiteral("Memo"));
    ClearBut = new QPushButton(QStringLiteral("Очистить"), TS_2);
    ClearBut->setObjectName(QStringLiteral("ClearBut"));
    connect(ClearBut, &QPushButton::clicked, this, &TSelectionPropDlg::ClearButClick);
    auto* notesButtons = new QHBoxLayout;
    notesButtons->addStretch();
    notesButtons->addWidget(ClearBut);
    auto* page2 = new QVBoxLayout(TS_2);
    page2->addWidget(Memo, 1);
    page2->addLayout(notesButtons);

    PageControl->addTab(TS_1, QStringLiteral("Реквизиты"));
    PageControl->addTab(TS_2, QStringLiteral("Примечания"));
    PageControl->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addWidget(buttons);
    resize(460, 440);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSelectionPropDlg::Prepare(const TvxfOrderSelection& selection)
{
    const TSelectionProps p = ReadSelectionProps(selection);
    SelectionNoEdit->setText(p.SelectionNo);
    RegDateEdit->setDate(p.RegDate.date());
    NameEdit->setText(p.Name);
    // An index the combo has no entry for shows nothing, and Props then keeps the original.
    // Example: with 3 groups and PriceGrpNo 5, the index is -1 and Props returns 5.
    PriceGrpNoCombo->setCurrentIndex(p.PriceGrpNo >= 0 && p.PriceGrpNo < PriceGrpNoCombo->count() ? p.PriceGrpNo : -1);
    NDSTaxEdit->SetAsFloat(p.NDSTax);
    // The combo has two entries, so a RoundMode of 2 or more shows nothing, and Props returns the
    // opening value.
    RoundModeCombo->setCurrentIndex(p.RoundMode < RoundModeCombo->count() ? p.RoundMode : -1);
    Memo->setPlainText(p.Notes.join(QLatin1Char('\n')));
    FillRates(p.Rates, selection.Currency);
    // These opening values are the fallbacks used by Props, and the currency that CurrencyButClick
    // selects after reloading.
    FOpeningCurrency = selection.Currency;
    FOpeningDate = selection.RegDate;
    FOpeningPriceGrpNo = p.PriceGrpNo;
    FOpeningRoundMode = p.RoundMode;
}

void TSelectionPropDlg::FillRates(const QList<TRateEntry>& rates, int selectCurrency)
{
    // FRates is the dialog's working copy. Its entries, the combo items and the list rows
    // correspond index by index.
    FRates = rates;
    FEditRow = -1;
    RateEdit->hide();
    CurrencyCombo->clear();
    ListView->clear();
    int selected = -1;
    for (int i = 0; i < FRates.size(); ++i) {
        QString name;
        // A failed name lookup still adds the row with an empty name, so the indexes stay aligned.
        try {
            name = CurrencyName(FRates.at(i).ID);
        } catch (const std::exception&) {
            name.clear();
        }
        CurrencyCombo->addItem(name);
        auto* item = new QTreeWidgetItem(ListView, {name, RateText(FRates.at(i).Rate)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The first rate whose ID matches is selected. With no match the combo shows nothing and
        // CurrencyIndex is -1.
        if (selected < 0 && FRates.at(i).ID == selectCurrency)
            selected = i;
    }
    CurrencyCombo->setCurrentIndex(selected);
}

TSelectionProps TSelectionPropDlg::Props() const
{
    TSelectionProps p;
    p.SelectionNo = SelectionNoEdit->text();
    p.Name = NameEdit->text();
    // An untouched date keeps the selection's value, time of day included.
    p.RegDate = RegDateEdit->date() == FOpeningDate.date() ? FOpeningDate : TDateTime::FromDate(RegDateEdit->date());
    // A value the lists have no entry for stays as the selection holds it.
    p.PriceGrpNo = PriceGrpNoCombo->currentIndex() >= 0 ? PriceGrpNoCombo->currentIndex() : FOpeningPriceGrpNo;
    p.NDSTax = float(NDSTaxEdit->AsFloat());
    p.RoundMode = RoundModeCombo->currentIndex() >= 0 ? RoundModeCombo->currentIndex() : FOpeningRoundMode;
    const QString notes = Memo->toPlainText();
    // Splitting an empty text would give one empty line, so an empty memo gives no notes. "a\nb"
    // gives two notes.
    p.Notes = notes.isEmpty() ? QStringList() : notes.split(QLatin1Char('\n'));
    p.Rates = FRates;
    // This is an index into Rates, not a currency ID.
    p.CurrencyIndex = CurrencyCombo->currentIndex();
    return p;
}

bool TSelectionPropDlg::Execute(TvxfOrderSelection& selection)
{
    Prepare(selection);
    if (exec() != QDialog::Accepted)
        return false;
    // Only OK writes back; Cancel leaves the selection unchanged.
    WriteSelectionProps(Props(), selection);
    return true;
}

void TSelectionPropDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        // A rate still open in the editor is committed first, so OK keeps the value just typed.
        if (FEditRow >= 0)
            RateEditExit();
        // A non-empty warning keeps the dialog open, on the first page, with the number focused.
        const QString warning = ValidateSelectionNo(SelectionNoEdit->text());
        if (!warning.isEmpty()) {
            ShowWarning(warning);
            PageControl->setCurrentWidget(TS_1);
            SelectionNoEdit->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

void TSelectionPropDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The number first.
    QTimer::singleShot(0, this, [this] {
        if (PageControl->currentWidget() == TS_1)
            SelectionNoEdit->setFocus();
    });
}

void TSelectionPropDlg::ListViewClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int row = ListView->indexOfTopLevelItem(item);
    // Rows beyond FRates have no rate to edit.
    if (row < 0 || row >= FRates.size())
        return;
    FEditRow = row;
    FCancelled = false;
    const QRect cell = ListView->visualItemRect(item);
    // The editor starts just past the name column and is at least 60 pixels wide.
    const int left = ListView->columnWidth(0) + 2;
    RateEdit->setGeometry(left, cell.top(), qMax(60, ListView->viewport()->width() - left - 2), cell.height() + 2);
    // The editor opens with the stored rate, rounded by RoundRate.
    RateEdit->SetAsFloat(RoundRate(FRates.at(row).Rate));
    RateEdit->show();
    RateEdit->raise();
    RateEdit->setFocus();
    RateEdit->selectAll();
}

void TSelectionPropDlg::RateEditExit()
{
    if (FEditRow < 0)
        return;
    const int row = FEditRow;
    // FEditRow is cleared before the editor is hidden. Hiding it can send a FocusOut that calls
    // this method again, and the guard above then returns at once.
    FEditRow = -1;
    RateEdit->hide();
    // Escape discards the typed value, as does a row that no longer exists.
    if (FCancelled || row >= FRates.size())
        return;
    // The rate is stored rounded, and the row's text is rewritten to match.
    FRates[row].Rate = float(RoundRate(RateEdit->AsFloat()));
    if (QTreeWidgetItem* item = ListView->topLevelItem(row))
        item->setText(1, RateText(FRates.at(row).Rate));
}

void TSelectionPropDlg::CurrencyButClick()
{
    QList<TRateEntry> rates;
    try {
        // If loading fails, the error is shown and the rates being edited are kept.
        LoadRates(rates);
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return;
    }
    // The reload replaces every edited rate and selects the opening currency, not the one chosen
    // in the combo.
    FillRates(rates, FOpeningCurrency);
}

void TSelectionPropDlg::ClearButClick()
{
    Memo->clear();
}

bool TSelectionPropDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The key is consumed so Enter opens the editor instead of pressing the default OK
            // button.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                ListViewClick(ListView->currentItem());
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Any earlier Escape no longer applies once the list has focus again.
            FCancelled = false;
        }
    } else if (watched == RateEdit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                // FCancelled is set before focus moves, because the move's FocusOut may already
                // end the edit. The check below ends it when that did not happen. Consuming Escape
                // keeps it from cancelling the dialog.
                FCancelled = key->key() == Qt::Key_Escape;
                ListView->setFocus();
                if (FEditRow >= 0)
                    RateEditExit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Losing focus because the whole window was deactivated keeps the editor open; any
            // other focus change commits the value.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                RateEditExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ExecuteSelectionProp(QWidget* parent, TvxfOrderSelection& selection)
{
    // Without a parent the dialog takes DialogParent() as its owner.
    TSelectionPropDlg dialog(parent ? parent : DialogParent());
    return dialog.Execute(selection);
}

} // namespace vx
