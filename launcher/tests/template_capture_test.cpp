// The template capture dialog: viewport, zoom, pan, drawing, selection and saving.
#include <gtest/gtest.h>

#include <QTextLayout>
#include <QtTest/QTest>

#include "dialogs/template_capture.hpp"
#include "platform/fake.hpp"
#include "utilities/text_direction.hpp"
#include "widget_fixture.hpp"
#include "widgets/canvas.hpp"

namespace {

using namespace launcher::dialogs;
using D = TemplateCaptureDialog;

struct saved {
    QImage cropped;
    capture_box box;
    int w, h;
};

class CaptureTest : public launcher_test::widget_test {
protected:
    void SetUp() override {
        widget_test::SetUp();
        platform::fake::install();
        launcher::dialogs::testing::set_screen_size(QSize(1920, 1080));
        parent->show();
    }
    void TearDown() override {
        launcher::dialogs::testing::set_screen_size(std::nullopt);
        widget_test::TearDown();
    }
    static QImage shot_image(int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 + y / 256) * 20 % 256));
        return image;
    }
    D* open(const QImage& image) {
        return new D(parent.get(), image, [this](const QImage& c, const capture_box& b, int w, int h) {
            saves.push_back({c, b, w, h});
        });
    }
    static void deliver_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    std::vector<saved> saves;
};

TEST_F(CaptureTest, OpeningViewOfA2560ShotOnA1920Screen) {
    QPointer<D> d = open(shot_image(2560, 1440));
    EXPECT_EQ(d->vp_w, 1100);
    EXPECT_EQ(d->vp_h, 700);
    EXPECT_DOUBLE_EQ(d->fit_scale, 0.4296875);
    EXPECT_DOUBLE_EQ(d->view_x, 0);
    EXPECT_DOUBLE_EQ(d->view_y, 0);
    EXPECT_EQ(d->_photo.size(), QSize(1100, 619));
    EXPECT_EQ(d->canvas->item(*d->_image_item).at, QPointF(0, 0));
    EXPECT_EQ(d->zoom_var->get(), QStringLiteral("التكبير: ") + launcher::ltr_run("43%"));
    EXPECT_EQ(d->size_var->get(), QStringLiteral("ما فيه تحديد بعد"));
    EXPECT_EQ(d->canvas->size(), QSize(1100, 700));
    EXPECT_TRUE(d->isModal());
    const QImage view = shot(d->canvas, "capture_view_fit");
    EXPECT_EQ(at(view, 500, 650), launcher_test::opaque("#000000"));  // black below the image
    QApplication::processEvents();  // the labels take their new texts' room
    shot(d, "capture_dialog");
    delete d;
}

TEST_F(CaptureTest, ViewportBySize) {
    launcher::dialogs::testing::set_screen_size(QSize(1366, 768));
    QPointer<D> small_screen = open(shot_image(100, 100));
    EXPECT_EQ(small_screen->vp_w, 1100);
    EXPECT_EQ(small_screen->vp_h, 537);
    delete small_screen;
    launcher::dialogs::testing::set_screen_size(QSize(1920, 1080));
    QPointer<D> small_shot = open(shot_image(800, 600));
    EXPECT_DOUBLE_EQ(small_shot->fit_scale, 1.0);
    EXPECT_EQ(small_shot->view_x, 0);
    EXPECT_EQ(small_shot->_photo.size(), QSize(800, 600));
    delete small_shot;
}

TEST_F(CaptureTest, ZoomStepsAndTheirBounds) {
    QPointer<D> d = open(shot_image(2560, 1440));
    QTest::mousePress(d->zoom_buttons[1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_DOUBLE_EQ(d->view_scale, 0.55859375);
    EXPECT_NEAR(d->view_x, 295.3846153846, 1e-9);
    EXPECT_NEAR(d->view_y, 1440 - 700 / 0.55859375, 1e-9);  // clamped from about 187.97
    for (int i = 1; i < 12; ++i) d->_zoom_step(1.3);
    EXPECT_DOUBLE_EQ(d->view_scale, 10.0);
    const int renders = d->renders;
    d->_zoom_step(1.3);
    EXPECT_EQ(d->renders, renders);  // nothing changed, nothing drawn
    d->_zoom_fit();
    EXPECT_DOUBLE_EQ(d->view_scale, d->fit_scale);
    EXPECT_DOUBLE_EQ(d->view_x, 0);
    for (int i = 0; i < 6; ++i) QTest::mousePress(d->zoom_buttons[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_DOUBLE_EQ(d->view_scale, 0.1);
    const int at_min = d->renders;
    d->_zoom_step(1 / 1.3);
    EXPECT_EQ(d->renders, at_min);
    EXPECT_DOUBLE_EQ(d->view_x, 0);  // a shrunk image sits at the top-left corner
    delete d;
}

TEST_F(CaptureTest, WheelStepsAroundThePointerAndAddsUpSmallDeltas) {
    QPointer<D> d = open(shot_image(2560, 1440));
    d->_zoom_step(2.0 / d->fit_scale);  // scale 2, room to zoom both ways without the clamp
    d->view_x = 600, d->view_y = 300;
    d->_render();
    const QPointF pointer(300, 200);
    const QPointF under = d->_canvas_to_orig(pointer.x(), pointer.y());
    d->_on_wheel(120, pointer);
    EXPECT_DOUBLE_EQ(d->view_scale, 2 * 1.15);
    EXPECT_NEAR(d->_canvas_to_orig(pointer.x(), pointer.y()).x(), under.x(), 1e-9);
    struct row {
        std::vector<int> deltas;
        int steps;
    };
    for (const row& r : {row{{-120}, -1}, row{{15, 15, 15, 15, 15, 15, 15, 15}, 1}, row{{0}, 0}, row{{60, -120}, -1},
                         row{{240}, 1}, row{{15, 15, 15, 15, 15, 15, 15}, 0}}) {
        d->_zoom_step(2.0 / d->view_scale);
        const double before = d->view_scale;
        for (int delta : r.deltas) d->_on_wheel(delta, pointer);
        EXPECT_NEAR(d->view_scale, before * std::pow(1.15, r.steps), 1e-9) << r.deltas.size();
        d->_on_wheel(-1, pointer);  // drops what is left over
    }
    delete d;
}

TEST_F(CaptureTest, PanFollowsThePointer) {
    QPointer<D> d = open(shot_image(2560, 1440));
    d->_on_pan_drag({10, 10});  // no press yet
    EXPECT_DOUBLE_EQ(d->view_x, 0);
    d->_zoom_step(2.0 / d->view_scale);
    d->view_x = 400, d->view_y = 300;
    d->_render();
    d->_on_pan_press({500, 300});
    d->_on_pan_drag({400, 300});
    EXPECT_DOUBLE_EQ(d->view_x, 450);
    d->_on_pan_drag({-100000, 300});
    EXPECT_DOUBLE_EQ(d->view_x, 2560 - 1100 / 2.0);  // held by the clamp
    delete d;
}

TEST_F(CaptureTest, DrawingAtScale2FromAFractionalOrigin) {
    const QImage image = shot_image(2560, 1440);
    QPointer<D> d = open(image);
    d->view_scale = 2;
    d->view_x = 10.25;
    d->view_y = 4;
    d->_render();
    EXPECT_EQ(d->canvas->item(*d->_image_item).at, QPointF(-0.5, 0));
    // Nearest neighbour: each screenshot pixel a sharp 2 x 2 block.
    EXPECT_EQ(d->_photo.pixel(0, 0), image.pixel(10, 4));
    EXPECT_EQ(d->_photo.pixel(1, 1), image.pixel(10, 4));
    EXPECT_EQ(d->_photo.pixel(2, 0), image.pixel(11, 4));
    EXPECT_EQ(d->zoom_var->get(), QStringLiteral("التكبير: ") + launcher::ltr_run("200%"));
    shot(d->canvas, "capture_view_200");
    delete d;
}

TEST_F(CaptureTest, SelectionInScreenshotPixels) {
    QPointer<D> d = open(shot_image(2560, 1440));
    d->view_scale = 0.5, d->view_x = 0, d->view_y = 0;
    d->_render();
    d->_on_press({200, 150});
    d->_on_drag({100, 50});
    ASSERT_TRUE(d->selection);
    EXPECT_EQ(*d->selection, (std::array<double, 4>{200, 100, 400, 300}));
    EXPECT_EQ(d->size_var->get(), QStringLiteral("الحجم الفعلي: ") + launcher::ltr_run("200×200") + " بكسل");
    EXPECT_EQ(d->canvas->item(*d->_rect_id).box, QRectF(QPointF(100, 50), QPointF(200, 150)));
    d->_on_release();
    EXPECT_TRUE(d->selection);
    // A press and release without motion keeps it; a tiny drag replaces it and is discarded.
    d->_on_press({10, 10});
    d->_on_release();
    EXPECT_TRUE(d->selection);
    d->_on_press({10, 10});
    d->_on_drag({11.45, 40});  // 2.9 screenshot pixels wide
    d->_on_release();
    EXPECT_FALSE(d->selection);
    EXPECT_FALSE(d->_rect_id);
    EXPECT_EQ(d->size_var->get(), QStringLiteral("التحديد صغير جداً، حاول مرة ثانية"));
    d->_on_press({10, 10});
    d->_on_drag({11.5, 40});  // exactly 3
    d->_on_release();
    EXPECT_TRUE(d->selection);
    // The outline follows the same screenshot pixels after a zoom.
    d->selection = std::array<double, 4>{200, 100, 400, 300};
    d->_zoom_step(2, QPointF(0, 0));
    EXPECT_EQ(d->canvas->item(*d->_rect_id).box, QRectF(QPointF(200, 100), QPointF(400, 300)));
    delete d;
}

TEST_F(CaptureTest, SizeTextKeepsWidthLeftOfHeightInsideArabic) {
    QPointer<D> d = open(shot_image(2560, 1440));
    d->view_scale = 1, d->view_x = 0, d->view_y = 0;
    d->_render();
    d->_on_press({0, 0});
    d->_on_drag({1920, 1080});
    const QString text = d->size_var->get();
    QTextLayout layout(text, launcher::to_qfont(launcher::FONT_LABEL));
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    EXPECT_LT(line.cursorToX(text.indexOf("1920")), line.cursorToX(text.indexOf("1080")));
    delete d;
}

TEST_F(CaptureTest, SavingCutsTheClippedBoxAtFullResolution) {
    const QImage image = shot_image(2560, 1440);
    QPointer<D> d = open(image);
    d->_save();
    EXPECT_EQ(d->size_var->get(), QStringLiteral("ارسم مربع أول"));
    EXPECT_TRUE(saves.empty());
    d->selection = std::array<double, 4>{-5.4, 10.5, 30.5, 2000.2};
    QTest::mousePress(d->save_button, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].box, (capture_box{0, 10, 30, 1440}));
    EXPECT_EQ(saves[0].w, 2560);
    EXPECT_EQ(saves[0].h, 1440);
    EXPECT_EQ(saves[0].cropped, image.copy(0, 10, 30, 1430));
    EXPECT_EQ(saves[0].cropped.format(), image.format());
    deliver_deletions();
    EXPECT_TRUE(d.isNull());
}

TEST_F(CaptureTest, AThrowingReceiverLeavesTheDialogOpenAndASelectionBesideTheShotSavesNothing) {
    int calls = 0;
    QPointer<D> d = new D(parent.get(), shot_image(800, 600), [&](const QImage&, const capture_box&, int, int) {
        ++calls;
        throw std::runtime_error("disk full");
    });
    d->selection = std::array<double, 4>{10, 10, 50, 50};
    QTest::mousePress(d->save_button, Qt::LeftButton, {}, QPoint(10, 10));
    deliver_deletions();
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->selection);
    // Beside the screenshot (in the black beyond an 800 px image): no area once clipped.
    d->selection = std::array<double, 4>{850, 10, 900, 50};
    d->_save();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(d->selection);
    EXPECT_EQ(d->size_var->get(), QStringLiteral("التحديد صغير جداً، حاول مرة ثانية"));
    delete d;
}

TEST_F(CaptureTest, ClosingWithoutSavingAndAnEmptyScreenshot) {
    for (int way = 0; way < 3; ++way) {
        QPointer<D> d = open(shot_image(300, 200));
        d->selection = std::array<double, 4>{10, 10, 50, 50};
        if (way == 0) QTest::mousePress(d->cancel_button, Qt::LeftButton, {}, QPoint(10, 10));
        if (way == 1) QTest::keyClick(d, Qt::Key_Escape);
        if (way == 2) d->close();
        deliver_deletions();
        EXPECT_TRUE(d.isNull()) << way;
    }
    EXPECT_TRUE(saves.empty());
    const auto before = QApplication::topLevelWidgets().size();
    EXPECT_THROW(open(QImage()), std::invalid_argument);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

}  // namespace
