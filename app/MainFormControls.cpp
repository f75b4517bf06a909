// The window's controls: places, texts, hints, ranges, fonts, colours, keyboard order, and
// the wiring of their events to the handlers.
#include "app/ImageView.h"
#include "app/LinkLabel.h"
#include "app/MainUnit.h"
#include "app/OpenPictureDialog.h"
#include "app/TargetComboBox.h"
#include "measure/Readout.h"
#include "workflow/SettingsFile.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

constexpr int ClientWidth = 662;
constexpr int ClientHeight = 734;
constexpr int WindowFontPixels = 13;
constexpr int LabelFontPixels = 12;
constexpr int SmallFontPixels = 11; // "now" and the web link
constexpr int NoImageFontPixels = 33;
constexpr int FocalLengthFontPixels = 27;
const QColor NoImageColour(31, 31, 31);
const QColor LinkColour(128, 128, 128); // medium grey
constexpr char MakerWebAddress[] = "https://orvalis.example.org";

// The named face where installed, else the best sans-serif the system has.
QFont FormFont(int pixel_size, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("맑은 고딕"), QStringLiteral("Malgun Gothic"),
                      QStringLiteral("NanumGothic"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A label sizes itself to its text, never smaller than its place on the form.
QLabel* NewLabel(QWidget* parent, const char* text, const QRect& place,
                 int pixel_size = LabelFontPixels, bool bold = false) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(FormFont(pixel_size, bold));
    label->setGeometry(place);
    label->resize(std::max(place.width(), label->sizeHint().width()), place.height());
    return label;
}

// A label of fixed size with its text at the right.
QLabel* NewCaption(QWidget* parent, const char* text, const QRect& place) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(FormFont(LabelFontPixels));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QSpinBox* NewSpinEdit(QWidget* parent, int value, int minimum, int maximum, const char* hint,
                      const QRect& place) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    spin->setToolTip(QString::fromUtf8(hint));
    spin->setGeometry(place);
    return spin;
}

QLineEdit* NewEdit(QWidget* parent, const char* text, const QRect& place) {
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setGeometry(place);
    return edit;
}

// Shows a result: selectable, but skipped by the keyboard order.
QLineEdit* NewResultEdit(QWidget* parent, const char* text, const QRect& place) {
    QLineEdit* edit = NewEdit(parent, text, place);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

void SetBlackBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget->setPalette(palette);
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

} // namespace

void TMainForm::CreateControls() {
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    setFont(FormFont(WindowFontPixels));
    CreateDateControls();
    CreateLocationControls();
    CreateReadoutControls();
    CreatePictureControls();
    CreateOpticsControls();
    CreatePreciseControls();
    CreateCaptureControls();
    CreateOpeningNote();
    SetKeyboardOrder();
}

void TMainForm::CreateDateControls() {
    Label1 = NewLabel(this, "Date time (Year/Month/Day Hour:Min)", {9, 8, 210, 15});
    SpinEdit1 = NewSpinEdit(this, 2014, 1980, 2050, "Year", {9, 29, 65, 27});
    Label2 = NewLabel(this, "y", {78, 33, 6, 15});
    SpinEdit2 = NewSpinEdit(this, 1, 1, 12, "Month", {90, 29, 41, 27});
    Label3 = NewLabel(this, "m", {137, 33, 11, 15});
    SpinEdit3 = NewSpinEdit(this, 1, 1, 31, "Day", {153, 29, 41, 27});
    Label4 = NewLabel(this, "d", {200, 33, 7, 15});
    SpinEdit4 = NewSpinEdit(this, 0, 0, 23, "Hour", {217, 29, 41, 27});
    Label5 = NewLabel(this, "h", {263, 33, 7, 15});
    SpinEdit5 = NewSpinEdit(this, 0, 0, 59, "Minitute", {277, 29, 41, 27});
    Label6 = NewLabel(this, "m", {322, 33, 11, 15});
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("now"));
    SpeedButton1->setToolTip(QStringLiteral("Set current time"));
    SpeedButton1->setFont(FormFont(SmallFontPixels));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setGeometry(343, 30, 32, 22);
}

void TMainForm::CreateLocationControls() {
    Label14 = NewLabel(this, "Longitude", {387, 10, 54, 15});
    Edit5 = NewEdit(this, Settings::Longitude.Default, {387, 30, 129, 25});
    Edit5->setToolTip(QStringLiteral("East +, West -"));
    Label12 = NewLabel(this, "Latitude", {523, 10, 43, 15});
    Edit7 = NewEdit(this, Settings::Latitude.Default, {523, 30, 130, 25});
    Edit7->setToolTip(QStringLiteral("North +, South -"));
}

void TMainForm::CreateReadoutControls() {
    Label13 = NewCaption(this, "UTC", {10, 66, 46, 15});
    Edit3 = NewResultEdit(this, "Universal Time", {62, 62, 313, 25});
    Label7 = NewLabel(this, "Target objets", {387, 66, 69, 15});
    ComboBox1 = new TTargetComboBox(this);
    for (const TTarget& target : Targets()) {
        ComboBox1->addItem(QString::fromUtf8(target.Text));
    }
    ComboBox1->SetItemIndex(0);
    ComboBox1->setGeometry(472, 62, 181, 25);
    Label18 = NewCaption(this, "Physical", {9, 94, 47, 15});
    Edit2 = NewResultEdit(this, "Distance : 0.0AU   Angular Diameter : 0.0  Mag : 0.0",
                          {62, 90, 591, 25});
    Label8 = NewCaption(this, "System", {8, 122, 48, 15});
    Edit4 = NewResultEdit(this, "", {62, 118, 591, 25});
}

void TMainForm::CreatePictureControls() {
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->setGeometry(9, 150, 643, 483);
    ScrollBox1->setFrameStyle(QFrame::Box | QFrame::Plain);
    SetBlackBackground(ScrollBox1->viewport());
    Image1 = new TImageView;
    Image1->setGeometry(0, 0, 261, 259);
    ScrollBox1->setWidget(Image1);
    Label22 = NewLabel(ScrollBox1->viewport(), "No Image", {246, 214, 150, 45}, NoImageFontPixels);
    SetTextColour(Label22, NoImageColour);
    Label22->raise();
    MagnifyPanel = new QFrame(this);
    MagnifyPanel->setGeometry(501, 403, 131, 131);
    MagnifyPanel->setFrameShape(QFrame::NoFrame);
    SetBlackBackground(MagnifyPanel);
    MagnifyImage = new TImageView(MagnifyPanel);
    MagnifyImage->setGeometry(0, 0, 131, 131);
    MagnifyPanel->hide();
    OPD1 = new TOpenPictureDialog(this);
}

void TMainForm::CreateOpticsControls() {
    Label20 = NewLabel(this, "Aperture", {11, 639, 46, 15});
    Edit6 = NewEdit(this, Settings::Aperture.Default, {9, 656, 97, 25});
    Edit6->setAlignment(Qt::AlignRight);
    Label21 = NewLabel(this, "mm", {109, 660, 22, 15});
    Label10 = NewLabel(this, "Sensor Pixel size", {8, 684, 89, 15});
    Edit1 = NewEdit(this, Settings::SensorPixelSize.Default, {9, 701, 98, 25});
    Edit1->setAlignment(Qt::AlignRight);
    Label11 = NewLabel(this, "μm", {109, 705, 18, 15});
    Label16 = NewLabel(this, "Composite focal length", {173, 640, 134, 15}, LabelFontPixels, true);
    Label17 = NewLabel(this, "FL = 0mm (F/0.0)", {173, 664, 228, 37}, FocalLengthFontPixels, true);
    Label9 = new TLinkLabel(this);
    Label9->setText(QString::fromLatin1(MakerWebAddress));
    Label9->setFont(FormFont(SmallFontPixels));
    Label9->setGeometry(270, 713, 128, 13);
    Label9->resize(std::max(128, Label9->sizeHint().width()), 13);
    Label9->setCursor(Qt::PointingHandCursor);
    SetTextColour(Label9, LinkColour);
    CheckBox1 = new QCheckBox(QStringLiteral("Auto calculation"), this);
    CheckBox1->setGeometry(507, 637, 148, 17);
    Button1 = new QPushButton(QStringLiteral("Open Image"), this);
    Button1->setGeometry(507, 660, 147, 66);
}

void TMainForm::SetKeyboardOrder() {
    const QList<QWidget*> order{SpinEdit1, SpinEdit2, SpinEdit3,  SpinEdit4,   SpinEdit5,
                                Edit5,     Edit7,     ComboBox1,  Edit6,       Edit1,
                                CheckBox1, Button1,   ScrollBox1, MagnifyPanel};
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TMainForm::ConnectHandlers() {
    for (QSpinBox* field : DateFields()) {
        connect(field, &QSpinBox::valueChanged, this,
                [this, field] { RunHandler([this, field] { SpinEdit1Change(field); }); });
    }
    connect(ComboBox1, &TTargetComboBox::Change, this,
            [this] { RunHandler([this] { ComboBox1Change(ComboBox1); }); });
    for (QLineEdit* edit : {Edit1, Edit6}) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit] { RunHandler([this, edit] { ComboBox1Change(edit); }); });
    }
    for (QLineEdit* edit : {Edit5, Edit7}) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit] { RunHandler([this, edit] { Edit5Change(edit); }); });
    }
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { RunHandler([this] { SpeedButton1Click(SpeedButton1); }); });
    connect(Label9, &TLinkLabel::Click, this,
            [this] { RunHandler([this] { Label9Click(Label9); }); });
    connect(Label9, &TLinkLabel::MouseEnter, this,
            [this] { RunHandler([this] { Label9MouseEnter(Label9); }); });
    connect(Label9, &TLinkLabel::MouseLeave, this,
            [this] { RunHandler([this] { Label9MouseLeave(Label9); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunHandler([this] { Button1Click(Button1); }); });
    ConnectImageHandlers();
}

void TMainForm::ConnectImageHandlers() {
    connect(Image1, &TImageView::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                RunHandler([=, this] { Image1MouseDown(Image1, button, shift, x, y); });
            });
    connect(Image1, &TImageView::MouseMove, this,
            [this](Qt::KeyboardModifiers shift, int x, int y) {
                RunHandler([=, this] { Image1MouseMove(Image1, shift, x, y); });
            });
    connect(Image1, &TImageView::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                RunHandler([=, this] { Image1MouseUp(Image1, button, shift, x, y); });
            });
    connect(MagnifyImage, &TImageView::MouseEnter, this,
            [this] { RunHandler([this] { MagnifyImageMouseEnter(MagnifyImage); }); });
}
