/*
 * Checks the dialog that sets up a new position: its defaults, its shape picker, the sash and arch
 * fields that follow one another, and what ExecuteSimplePosProp writes on OK, Cancel or a failed
 * build. Each test gets a fresh setup backed by a file in an empty temporary directory, with
 * dialogs routed through Dialogs by the scoped UI. Open shows the dialog modeless so the test can
 * type into it directly. The OK tests instead register an OnModal script before calling
 * ExecuteSimplePosProp, which then runs the dialog modally and hands it to that script. Typing
 * goes through Type, so every keystroke reaches the dialog's handlers as a separate edit.
 */
#include "core/config/vxfSetup.h"
#include "core/model/vxfOrder.h"
#include "desktop/common/DialogInteraction.h"
#include "desktop/common/NumEdit.h"
#include "desktop/orders/SimplePosPropDlg.h"
#include "GuiTestSupport.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QListWidget>
#include <QtTest>

using namespace vx;
using namespace vxtest;

class TestPosProp : public QObject {
    Q_OBJECT

    std::unique_ptr<TvxfSetup> Settings;
    TDialogInteraction Dialogs;
    std::unique_ptr<TScopedUI> ScopedUI;
    std::unique_ptr<TSimplePosPropDlg> Dlg;
    // Nothing in the tests writes into this directory, so the setup file named in init does not
    // exist when the setup is created.
    QTemporaryDir Temp;

    // Opens the dialog as Execute does, modeless, for typing.
    void Open(int positions = 0, int group = 0)
    {
        // The group has to be set before the dialog is built and prepared: with group 1 the dialog
        // opens as a door at 900 x 2100 rather than a window at 700 x 1400.
        Setup().DefFurnSysGroup = group;
        Dlg = std::make_unique<TSimplePosPropDlg>();
        TNewPositionContext order;
        // The shown position number is the count plus one, padded to three digits: 2 gives "003"
        // and 4 gives "005".
        order.PositionCount = positions;
        Dlg->Prepare(order);
        Dlg->show();
        // The window must be active before anything is typed, because keyClicks and the focus
        // checks act on the focused widget inside it.
        QApplication::setActiveWindow(Dlg.get());
        QVERIFY(QTest::qWaitForWindowActive(Dlg.get()));
    }

    // Types into a field as the user does: select everything, type, nothing else.
    static void Type(TNumEdit* edit, const QString& text)
    {
        edit->setFocus();
        // Selecting all first makes the typed text replace the value instead of adding to it.
        // Because the text arrives one key at a time, the dialog also reacts to each prefix;
        // typing "800" passes through "8" and "80".
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // The scroll bar is the single source of the shape. Setting it runs the same change as the
    // picker and also moves the picker's current row.
    void Figure(int figure) { Dlg->FigScroll->setValue(figure); }

private Q_SLOTS:
    void init()
    {
        Settings = std::make_unique<TvxfSetup>(Temp.path() + QStringLiteral("/absent.ini"));
        SetSetup(Settings.get());
        ScopedUI = std::make_unique<TScopedUI>(&Dialogs);
    }

    void cleanup()
    {
        // The dialog is destroyed first, while the setup and UI scope it opened under are still in
        // place. The setup is then uninstalled before its object is freed.
        Dlg.reset();
        ScopedUI.reset();
        SetSetup(nullptr);
        Settings.reset();
    }

    void opensWithTheDefaults()
    {
        Open(2);
        QCOMPARE(Dlg->windowTitle(), QStringLiteral("Новая позиция"));
        QCOMPARE(Dlg->PosNoEdit->text(), QStringLiteral("003"));
        QCOMPARE(Dlg->NameEdit->text(), QStringLiteral("Окно: Комплект стандартный"));
        QCOMPARE(Dlg->NumEdit->AsInteger(), 1);
        QCOMPARE(Dlg->ObjTypeCombo->currentIndex(), 0);
        QCOMPARE(Dlg->FigScroll->value(), 0);
        QCOMPARE(Dlg->FigScroll->maximum(), 7);
        QCOMPARE(Dlg->FigScroll->pageStep(), 3);
        QCOMPARE(Dlg->WidthEdit->AsInteger(), 700);
        QCOMPARE(Dlg->HeightEdit->AsInteger(), 1400);
        QVERIFY(!Dlg->FigImage->pixmap().isNull());
        // On the plain rectangle, none of the shape fields apply, so each of them and their labels
        // start disabled.
        for (TNumEdit* e : {Dlg->HXEdit, Dlg->HYEdit, Dlg->RadiusEdit})
            QVERIFY(!e->isEnabled());
        QVERIFY(!Dlg->HXLab->isEnabled());
        QVERIFY(!Dlg->RadiusLab->isEnabled());
    }

    // The shapes are a visible picker with names that Tab reaches and the arrow keys move
    // through, driving the same shape change as the code.
    void theShapePickerIsReachedAndMovedByKeyboard()
    {
        Open(0);
        QVERIFY(Dlg->FigList->isVisible());
        QCOMPARE(Dlg->FigList->count(), 8);
        QCOMPARE(Dlg->FigList->item(1)->text(), QStringLiteral("Две створки, главная правая"));
        QCOMPARE(Dlg->FigList->currentRow(), 0);
        Dlg->ObjTypeCombo->setFocus();
        // The tab order runs from the object type straight to the shape picker.
        QTest::keyClick(Dlg->ObjTypeCombo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Dlg->FigList);
        // Moving to shape 1 gives two sashes, which split the default width of 700 as 350 and 350.
        QTest::keyClick(Dlg->FigList, Qt::Key_Right);
        QCOMPARE(Dlg->Figure(), 1);
        QCOMPARE(Dlg->HXEdit->AsInteger(), 350);
        QCOMPARE(Dlg->HYEdit->AsInteger(), 350);
        QCOMPARE(Dlg->NameEdit->text(), QStringLiteral("Окно: Комплект штульповый"));
        QTest::keyClick(Dlg->FigList, Qt::Key_Down);   // the shape under it in the second row
        // Down goes from 1 to 5, so the picker lays the shapes out four to a row.
        QCOMPARE(Dlg->Figure(), 5);
        Figure(7);   // and the code moves the picker
        QCOMPARE(Dlg->FigList->currentRow(), 7);
        QTest::keyClick(Dlg->FigList, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Dlg->WidthEdit);
    }

    void aDoorStartsAt900By2100UntilTheShapeChanges()
    {
        Open(0, 1);
        QCOMPARE(Dlg->ObjTypeCombo->currentText(), QStringLiteral("Дверь с порогом"));
        QCOMPARE(Dlg->NameEdit->text(), QStringLiteral("Дверь с порогом: Комплект стандартный"));
        QCOMPARE(Dlg->WidthEdit->AsInteger(), 900);
        QCOMPARE(Dlg->HeightEdit->AsInteger(), 2100);
        // Changing only the type keeps both the size and the name. The name is rebuilt on the next
        // shape change, which uses the type then selected.
        Dlg->ObjTypeCombo->setCurrentIndex(0);
        QCOMPARE(Dlg->WidthEdit->AsInteger(), 900);
        QCOMPARE(Dlg->NameEdit->text(), QStringLiteral("Дверь с порогом: Комплект стандартный"));
        Figure(5);
        QCOMPARE(Dlg->WidthEdit->AsInteger(), 900);   // the defaults are fixed when the dialog opens
        QCOMPARE(Dlg->NameEdit->text(), QStringLiteral("Окно: Комплект треугольный"));
    }

    void twoSashesKeepTheirWidthsTogether()
    {
        Open();
        Figure(1);
        QCOMPARE(Dlg->NameEdit->text(), QStringLiteral("Окно: Комплект штульповый"));
        QCOMPARE(Dlg->HXEdit->AsInteger(), 350);
        QCOMPARE(Dlg->HYEdit->AsInteger(), 350);
        QVERIFY(Dlg->HXEdit->isEnabled() && Dlg->HYEdit->isEnabled() && !Dlg->RadiusEdit->isEnabled());
        // X and Y always add up to B: 700 - 300 leaves 400 for Y.
        Type(Dlg->HXEdit, QStringLiteral("300"));
        QCOMPARE(Dlg->HYEdit->AsInteger(), 400);
        Type(Dlg->HYEdit, QStringLiteral("500"));
        QCOMPARE(Dlg->HXEdit->AsInteger(), 200);
        // Typed digit by digit, "80" still sets Y; 800 is more than B and leaves it.
        Type(Dlg->HXEdit, QStringLiteral("800"));
        // The last value set came from the prefix "80", giving 700 - 80 = 620.
        QCOMPARE(Dlg->HYEdit->AsInteger(), 620);
        // A new width resets both sashes to halves of it: 1000 gives 500 and 500.
        Type(Dlg->WidthEdit, QStringLiteral("1000"));
        QCOMPARE(Dlg->HXEdit->AsInteger(), 500);
        QCOMPARE(Dlg->HYEdit->AsInteger(), 500);
    }

    void theArchFollowsItsRadiusAndRise()
    {
        Open();
        Figure(7);
        QCOMPARE(Dlg->NameEdit->text(), QStringLiteral("Окно: Комплект арка"));
        // The arch starts as a half circle, with radius and rise both half of 700. These fields
        // show one decimal with a comma.
        QCOMPARE(Dlg->RadiusEdit->text(), QStringLiteral("350,0"));
        QCOMPARE(Dlg->HXEdit->text(), QStringLiteral("350,0"));
        QVERIFY(!Dlg->HYEdit->isEnabled());
        Type(Dlg->WidthEdit, QStringLiteral("1000"));
        QCOMPARE(Dlg->RadiusEdit->AsFloat(), 500.0);
        QCOMPARE(Dlg->HXEdit->AsFloat(), 500.0);
        // A rise of 200 over a half width of 500 gives a radius of (500² + 200²) / (2 · 200) =
        // 725.
        Type(Dlg->HXEdit, QStringLiteral("200"));
        QCOMPARE(Dlg->RadiusEdit->AsFloat(), 725.0);
        // Going the other way, a radius of 625 gives 625 - √(625² - 500²) = 625 - 375 = 250.
        Type(Dlg->RadiusEdit, QStringLiteral("625"));
        QCOMPARE(Dlg->HXEdit->AsFloat(), 250.0);
        // A radius of 400 is shorter than the half width of 500, so no circle spans the width and
        // the rise shows 0.
        Type(Dlg->RadiusEdit, QStringLiteral("400"));
        QCOMPARE(Dlg->HXEdit->AsFloat(), 0.0);
        Dlg->WidthEdit->setFocus();   // leaving the radius restores the half circle
        QCOMPARE(Dlg->RadiusEdit->AsFloat(), 500.0);
        QCOMPARE(Dlg->HXEdit->AsFloat(), 500.0);
        Type(Dlg->WidthEdit, QStringLiteral("1200"));
        QCOMPARE(Dlg->RadiusEdit->AsFloat(), 600.0);
        QCOMPARE(Dlg->HXEdit->AsFloat(), 600.0);
        // A rise above the half width is taken back to it.
        Type(Dlg->HXEdit, QStringLiteral("700"));
        QCOMPARE(Dlg->HXEdit->AsFloat(), 600.0);

        // Back to the rectangle: defaults again, the shape fields cleared and disabled.
        Figure(0);
        QCOMPARE(Dlg->WidthEdit->AsInteger(), 700);
        QCOMPARE(Dlg->HeightEdit->AsInteger(), 1400);
        QCOMPARE(Dlg->HXEdit->text(), QStringLiteral("0"));
        QCOMPARE(Dlg->HYEdit->text(), QStringLiteral("0"));
        QCOMPARE(Dlg->RadiusEdit->AsFloat(), 0.0);
        QVERIFY(!Dlg->HXEdit->isEnabled() && !Dlg->RadiusEdit->isEnabled());
    }

    void trapezoidStartsAtHalfTheHeight()
    {
        Open();
        Figure(3);
        // The trapezoid's X starts at half the height, 1400 / 2.
        QCOMPARE(Dlg->HXEdit->AsInteger(), 700);
        QVERIFY(Dlg->HXEdit->isEnabled() && !Dlg->HYEdit->isEnabled());
        QCOMPARE(Dlg->NameEdit->text(), QStringLiteral("Окно: Комплект трапеция"));
    }

    // OK writes the fields and the order's defaults and builds the sashes.
    void okBuildsThePosition()
    {
        // Without Open, the group is set here so that the modal dialog starts as a window.
        Setup().DefFurnSysGroup = 0;
        TNewPositionContext order;
        order.PositionCount = 4;
        order.ProfSys = QStringLiteral("P1");
        order.FurnSys = QStringLiteral("F2");
        order.FurnColor = QStringLiteral("C3");
        order.FalzType = 101;
        order.DornType = 215;
        order.StulpFalzType = 302;
        order.FlugelType = 403;
        TvxfConstruction pos;
        // The script runs once ExecuteSimplePosProp shows the dialog modally. Shape 2 is also a
        // two-sash shape, so X = 600 leaves 1400 - 600 = 800 for the right sash.
        OnModal<TSimplePosPropDlg>([](TSimplePosPropDlg* dlg) {
            dlg->FigScroll->setValue(2);
            Type(dlg->WidthEdit, QStringLiteral("1400"));
            Type(dlg->HXEdit, QStringLiteral("600"));
            Type(dlg->HeightEdit, QStringLiteral("1500"));
            Type(dlg->NumEdit, QStringLiteral("3"));
            dlg->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        });
        QVERIFY(ExecuteSimplePosProp(nullptr, order, &pos));
        // The fields come from the dialog, and the systems, colour and types come from the order:
        // FalzType becomes Falz, StulpFalzType becomes StulpType, FlugelType becomes OpenType, and
        // DornType goes to each sash.
        QCOMPARE(pos.PosNo, QStringLiteral("005"));
        QCOMPARE(pos.Name, QStringLiteral("Окно: Комплект штульповый"));
        QCOMPARE(pos.Num, 3);
        QCOMPARE(int(pos.Layout), 0);
        QCOMPARE(int(pos.ObjType), 0);
        QCOMPARE(pos.ProfSys, QStringLiteral("P1"));
        QCOMPARE(pos.FurnSys, QStringLiteral("F2"));
        QCOMPARE(pos.Color, QStringLiteral("C3"));
        QCOMPARE(pos.Falz, 101);
        QCOMPARE(pos.StulpType, 302);
        QCOMPARE(pos.OpenType, 403);
        int32_t w = 0, h = 0;
        pos.LeftFlugel->Size(w, h);
        // The left sash gets X and the right sash gets the rest of B; both take the full height H.
        QCOMPARE(w, 600);
        QCOMPARE(h, 1500);
        pos.RightFlugel->Size(w, h);
        QCOMPARE(w, 800);
        QCOMPARE(pos.LeftFlugel->Dorn, 215);
        QCOMPARE(pos.RightFlugel->Dorn, 215);
        QCOMPARE(pos.RightFlugel->Points[0]->X, 6000);   // the second sash stands at X
    }

    // The order window passes its order: the number after its positions and its defaults.
    void theOrderGivesNumberAndDefaults()
    {
        // Passing a real order instead of a context: it already holds two positions, so the dialog
        // shows "003", and its furniture system and Dorn type reach the new position.
        TvxfOrder order;
        order.FurnSys = QStringLiteral("F9");
        order.DornType = 207;
        for (int i = 0; i < 2; ++i)
            order.AddPosition(std::make_unique<TvxfConstruction>(&order));
        TvxfConstruction pos(&order);
        QString shownNumber;
        OnModal<TSimplePosPropDlg>([&](TSimplePosPropDlg* dlg) {
            shownNumber = dlg->PosNoEdit->text();
            // Accepting with no edits builds the default rectangle using the order's defaults.
            dlg->accept();
        });
        QVERIFY(ExecuteSimplePosProp(nullptr, order, &pos));
        QCOMPARE(shownNumber, QStringLiteral("003"));
        QCOMPARE(pos.FurnSys, QStringLiteral("F9"));
        QCOMPARE(pos.LeftFlugel->Dorn, 207);
    }

    // OK on an arch below the half circle builds the half circle.
    void okAppliesTheArchMinimum()
    {
        TvxfConstruction pos;
        OnModal<TSimplePosPropDlg>([](TSimplePosPropDlg* dlg) {
            dlg->FigScroll->setValue(7);
            Type(dlg->WidthEdit, QStringLiteral("1000"));
            Type(dlg->HeightEdit, QStringLiteral("1800"));
            // The radius of 300 is below the half width of 500. The built sash is still a full
            // half circle, and the position keeps 1000 x 1800.
            Type(dlg->RadiusEdit, QStringLiteral("300"));
            dlg->accept();
        });
        QVERIFY(ExecuteSimplePosProp(nullptr, TNewPositionContext(), &pos));
        QVERIFY(pos.LeftFlugel->IsFullSemicircle(1));
        int32_t w = 0, h = 0;
        pos.Size(w, h);
        QCOMPARE(w, 1000);
        QCOMPARE(h, 1800);
    }

    void cancelLeavesThePositionAlone()
    {
        TvxfConstruction pos;
        pos.PosNo = QStringLiteral("keep");
        OnModal<TSimplePosPropDlg>([](TSimplePosPropDlg* dlg) { dlg->reject(); });
        // Cancel returns false and leaves both the number and the outline as they were.
        QVERIFY(!ExecuteSimplePosProp(nullptr, TNewPositionContext(), &pos));
        QCOMPARE(pos.PosNo, QStringLiteral("keep"));
        QVERIFY(!pos.LeftFlugel->HasOutline());
        // A null position also yields false.
        QVERIFY(!ExecuteSimplePosProp(nullptr, TNewPositionContext(), nullptr));
    }

    // A position that cannot be built is restored, and the failure is shown with its text.
    void aFailedBuildRestoresThePosition()
    {
        TvxfConstruction pos;
        pos.PosNo = QStringLiteral("old");
        TShapeRecord shape;
        shape.Width = 500;
        shape.Height = 600;
        pos.BuildGeometry(shape, 0);   // already built: building again fails
        OnModal<TSimplePosPropDlg>([](TSimplePosPropDlg* dlg) { dlg->accept(); });
        TBoxSeen seen;
        // The message box is answered with OK, and its icon and text are recorded in seen.
        AnswerBox(&seen, QStringLiteral("OK"));
        // The second build fails, so Execute returns false after showing the error. The number and
        // the 500 x 600 outline from the first build are back in place.
        QVERIFY(!ExecuteSimplePosProp(nullptr, TNewPositionContext(), &pos));
        QCOMPARE(seen.Icon, QMessageBox::Critical);
        QCOMPARE(seen.Text, QStringLiteral("Контур позиции уже построен!"));
        QCOMPARE(pos.PosNo, QStringLiteral("old"));
        int32_t w = 0, h = 0;
        pos.Size(w, h);
        QCOMPARE(w, 500);
        QCOMPARE(h, 600);
    }

    // Sizes no outline can have keep the dialog open with a warning.
    void impossibleSizesKeepTheDialogOpen()
    {
        TvxfConstruction pos;
        QStringList warnings;
        OnModal<TSimplePosPropDlg>([&](TSimplePosPropDlg* dlg) {
            // Each attempt registers its own handler for the warning box before calling accept,
            // because accept shows that box modally inside the call and would otherwise block.
            auto tryOK = [&] {
                OnModal<QMessageBox>([&](QMessageBox* box) {
                    warnings.append(box->text());
                    box->accept();
                });
                dlg->accept();
            };
            Type(dlg->WidthEdit, QStringLiteral("0"));
            tryOK();
            QVERIFY(dlg->isVisible());
            // On the trapezoid, X must not exceed H; 1500 is more than the default H of 1400.
            dlg->FigScroll->setValue(3);
            Type(dlg->HXEdit, QStringLiteral("1500"));
            tryOK();
            QVERIFY(dlg->isVisible());
            dlg->reject();
        });
        QVERIFY(!ExecuteSimplePosProp(nullptr, TNewPositionContext(), &pos));
        QCOMPARE(warnings, QStringList({QStringLiteral("Размеры B и H должны быть больше нуля!"),
                                        QStringLiteral("Размер X должен быть больше нуля и не больше размера H!")}));
        // Since OK was refused and the dialog was then rejected, no outline was built.
        QVERIFY(!pos.LeftFlugel->HasOutline());
    }

    // OK refuses sizes beyond the limits and sash widths that do not make up B, naming what is
    // wrong; the dialog stays open.
    void refusesSizesBeyondTheLimitsAndSashesThatMissTheWidth()
    {
        // X 600 then Y 600 in a window of 1400: each change moves the other field, so the sum
        // stays B and the set is accepted.
        Open();
        Figure(1);
        Type(Dlg->WidthEdit, QStringLiteral("1400"));
        Type(Dlg->HXEdit, QStringLiteral("600"));
        QCOMPARE(Dlg->HYEdit->AsInteger(), 800);
        Type(Dlg->HYEdit, QStringLiteral("600"));
        QCOMPARE(Dlg->HXEdit->AsInteger(), 800);
        // With the sums kept equal to B, the size check finds no problem for shape 1.
        QVERIFY(PositionSizeProblem(Dlg->ShapeRecord(), 1).isEmpty());

        using TField = TNumEdit* TSimplePosPropDlg::*;
        const struct {
            const char* name;
            int figure;
            QList<QPair<TField, QString>> typed;
            QString warning;
        } cases[] = {
            {"width beyond", 0, {{&TSimplePosPropDlg::WidthEdit, QStringLiteral("99999")}},
             QStringLiteral("Размеры B и H должны быть от 100 до 6000 мм (задано 99999 x 1400 мм)!")},
            {"height under", 0, {{&TSimplePosPropDlg::HeightEdit, QStringLiteral("50")}},
             QStringLiteral("Размеры B и H должны быть от 100 до 6000 мм (задано 700 x 50 мм)!")},
            // "150" still sets Y to 1250; 1500 is more than B and leaves it.
            {"sashes beyond the width", 1,
             {{&TSimplePosPropDlg::WidthEdit, QStringLiteral("1400")}, {&TSimplePosPropDlg::HXEdit, QStringLiteral("1500")}},
             QStringLiteral("Сумма размеров X и Y (1500 + 1250 = 2750 мм) должна быть равна размеру B (1400 мм)!")},
        };
        for (const auto& c : cases) {
            // Each case opens a new dialog, and that replaces and destroys the previous one.
            Open();
            Figure(c.figure);
            for (const auto& typed : c.typed)
                Type(Dlg.get()->*typed.first, typed.second);
            QString warning;
            // The handler is registered before accept, which shows the warning box modally.
            OnModal<QMessageBox>([&warning](QMessageBox* box) {
                warning = box->text();
                box->accept();
            });
            Dlg->accept();
            QCOMPARE(warning, c.warning);
            QVERIFY2(Dlg->isVisible(), c.name);
        }
    }

    void eightDistinctPictures()
    {
        QList<QImage> images;
        for (int f = 0; f < 8; ++f) {
            const QImage image = TSimplePosPropDlg::FigurePicture(f).toImage();
            // Each of the eight shapes must have its own 86 x 86 picture, different from every
            // picture before it.
            QCOMPARE(image.size(), QSize(86, 86));
            for (const QImage& other : images)
                QVERIFY2(image != other, qPrintable(QStringLiteral("picture %1").arg(f)));
            images.append(image);
        }
        // The rectangle's outline runs along its left edge; the triangle with the right angle
        // on the right has glass only on the right at mid-height.
        const QImage rect = images[0];
        QVERIFY(qGray(rect.pixel(16, 40)) < 100);
        const QImage triangle = images[5];
        QVERIFY(qGray(triangle.pixel(22, 20)) > 240);
        QVERIFY(qBlue(triangle.pixel(60, 50)) > qRed(triangle.pixel(60, 50)));
    }
};

QTEST_MAIN(TestPosProp)
#include "test_posprop.moc"
