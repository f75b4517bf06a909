#pragma once

#include "app/OpeningNote.h"
#include "astro/DateTime.h"
#include "imaging/CvBox2D.h"
#include "limbfit/LimbModel.h"
#include "measure/PictureMarks.h"
#include "measure/PixelPoint.h"
#include "measure/ResultLine.h"
#include "workflow/FrameLoop.h"
#include "workflow/PictureOpening.h"
#include "workflow/RecentPictures.h"

#include <QFuture>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QThreadPool>
#include <QUrl>
#include <QWidget>

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QMessageBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class TCanvas;
struct TOverlayState;
class QToolButton;
class TImageView;
class TPrecisePanel;
struct TPreciseOutcome;
struct TWorkedDecode;
struct TWorkedOpening;
struct TLimbedBitmap;
class TLinkLabel;
class TTargetComboBox;
class TPictureZoom;
class TFramesWindow;

// The picture's scroll box: OnScrollVert and OnScrollHorz run, with the box as sender, after
// every scroll of the vertical or horizontal bar, once the content has moved.
class TScrollBox : public QScrollArea {
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TScrollBox(QWidget* parent = nullptr);

    const TNotifyEvent& OnScrollVert() const { return FOnScrollVert; }
    void SetOnScrollVert(TNotifyEvent handler) { FOnScrollVert = std::move(handler); }
    const TNotifyEvent& OnScrollHorz() const { return FOnScrollHorz; }
    void SetOnScrollHorz(TNotifyEvent handler) { FOnScrollHorz = std::move(handler); }

private:
    TNotifyEvent FOnScrollVert;
    TNotifyEvent FOnScrollHorz;
};

// Whether the box shows its vertical (horizontal) scroll bar at the moment of the call.
bool HasVertScrollBar(const QAbstractScrollArea* box);
bool HasHorzScrollBar(const QAbstractScrollArea* box);

// What the window takes from outside, replaceable so tests control it.
struct TMainFormEnvironment {
    std::function<TDateTime()> Now;                          // the machine's local date and time
    std::function<void(const QString& message)> ReportError; // the top-level error report
    std::function<void(const QUrl& address)> OpenUrl;        // the desktop's "Open" of an address
    QString SettingsPath;                                    // the settings file
    // Runs the open-picture dialog; the chosen file's path, empty when cancelled.
    std::function<QString(QFileDialog& dialog)> ChoosePicture;
};

// The night mode's palette: dark red on black.
QPalette NightPalette();
// The "About Orvalis" text: the version, what the program computes, where its README lives.
QString AboutText();

// The real program's: the system clock, a message box, the desktop, SettingsFilePath and
// the dialog run modally.
TMainFormEnvironment DefaultEnvironment();

// The program's one window: every input and output, the state that outlives one event, and
// the wiring of each event to the calculation it starts. Construction runs FormCreate, the
// first show FormShow, destruction FormDestroy. A failure inside a handler ends it and goes
// to the environment's ReportError, once per user action.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    explicit TMainForm(TMainFormEnvironment environment = DefaultEnvironment(),
                       QWidget* parent = nullptr);
    ~TMainForm() override;

    // State that outlives one event.
    QImage PlanetImage;
    double ADArcSec = 0; // apparent diameter, arc seconds, of the last completed readout
    TPoint Point1;
    TPoint Point2;
    TCvBox2D RetBox2D;
    std::array<TPoint, 4> BoxPt{};
    bool PointDrag = false;

    // Controls, named as on the form.
    QLabel* Label1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* SpinEdit4 = nullptr;
    QLabel* Label5 = nullptr;
    QSpinBox* SpinEdit5 = nullptr;
    QLabel* Label6 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* Label7 = nullptr;
    TTargetComboBox* ComboBox1 = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* Edit4 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    QLabel* Label22 = nullptr;
    TImageView* Image1 = nullptr;
    QFrame* MagnifyPanel = nullptr;
    TImageView* MagnifyImage = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label10 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    TLinkLabel* Label9 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QFileDialog* OPD1 = nullptr;

    // One readout pass from the inputs: UTC line, readout lines, ADArcSec, then the focal
    // length. Ends silently with no target selected or a date that does not exist.
    void CalcAngularDiameter();
    // Distance of two pixels, whole pixels (truncated).
    int CalcPointLength(TPoint P1, TPoint P2) const;
    // Label17 from Point1, Point2, ADArcSec, the pixel size and the aperture; nothing while a
    // point is unset.
    void CalcCompositeFL();
    // BoxPt from RetBox2D and, with "Auto calculation" ticked, the two measuring points
    // across the box's longer side.
    void PlaceMeasuringPoints();
    // The six remembered inputs from and to the settings file.
    void LoadFromIni();
    void SaveToIni();
    // The date fields to the current local time with their handler detached, then one pass.
    void SetCurrentDateTime();

    // Opens the picture file AFileName (the file system's bytes) into PlanetImage through the
    // measuring workflow: the disk, its centre cross and the box corners; with "Auto
    // calculation" also the points, the box outline, the focal length and the precise fit.
    // A failing decode call returns quietly with nothing changed; every other failure
    // propagates as OrvalisError, leaving what the steps before it did.
    void LoadGraphicImage(const std::string& AFileName);
    // The one way the window opens a picture file (dialog, keyboard, drop, argument, recent
    // list): the specified steps run in a worker while the window paints, shows a busy cursor
    // and holds back input; then the picture shows as "Open Image" shows it, and the precise
    // fit follows in the worker. Ignored while an opening's steps are still running.
    void OpenPictureFile(const QString& path);
    bool OpeningBusy() const { return FOpeningBusy; }
    // Returns once the opening and its precise fit have both landed (or been dropped).
    void WaitForOpening();
    // The recent pictures and the dialog's folder, kept in the settings file. Choosing a
    // recent picture opens it through OpenPictureFile; one that is gone is dropped from the
    // list with a note instead. Ctrl+Shift+O shows the list; the picture's context menu (a
    // right click without a drag, or the menu key) offers it beside "Open Image".
    const TPictureHistory& PictureHistory() const { return FPictureHistory; }
    void OpenRecentPicture(const QString& path);
    void ShowRecentPictures();
    // How the last opening ended where it did less than it set out to, and what to do;
    // hidden otherwise, and cleared as the next opening starts.
    QLabel* OpeningNoteLabel = nullptr;
    // The detected box's outline (BoxPt) drawn into PlanetImage for good.
    void DrawObjectBoundBox();
    // The measuring line, the four information rows and both markers on ACanvas.
    void DrawAll(TCanvas& ACanvas);
    // The shown picture restored from PlanetImage, then the rubber band from Point1 to the
    // pointer (X, Y), in image pixels, with its information rows.
    void DrawEquatorialLine(int X, int Y);
    // Both markers on the shown picture, unless the points are equal or one is unset.
    void DrawMarker();
    // The shown picture restored from PlanetImage, then the line and information rows at
    // the visible top-left corner when every coordinate of the points is above 0.
    void DrawInformationText();
    // The magnifier's view of PlanetImage around the image pixel (X, Y), repainted at once.
    void DrawMagnify(int X, int Y);

    // The precise measurement beside the window's own, in PreciseLabel above Label17.
    // PreciseRequest is the chosen target at the date fields' instant (nullopt without a
    // target or with a date that does not exist); ShowPreciseMeasurement keeps an opening's
    // fit (nullopt clears it) and shows the result; UpdatePreciseLabel recomputes the text
    // from the kept fit after a readout pass. The label is hidden whenever no fit, no
    // ephemeris or no focal length is at hand. None of them throws.
    // ShowPreciseOutcome keeps an opening's fit and, without one, shows its reason.
    QLabel* PreciseLabel = nullptr;
    std::optional<TPreciseRequest> PreciseRequest() const;
    void ShowPreciseMeasurement(const std::optional<TLimbFit>& fit);
    void ShowPreciseOutcome(const TPreciseOutcome& outcome);
    void UpdatePreciseLabel();

    // A file's capture facts into the fields it carries (the others stay), then one readout
    // pass; CaptureNoteLabel, under the focal length, names the time's source.
    QLabel* CaptureNoteLabel = nullptr;
    void ApplyCaptureFacts(const TCaptureFacts& facts);
    // The result a photographer keeps (app/MainFormResult.cpp): the result line of the shown
    // measurement (measure/ResultLine.h), "Copy result" putting it on the clipboard, the shown
    // picture with its caption saved, and the measurement by hand undone: Escape during a drag
    // gives back the points and "FL = ..." line from before it, "Back to automatic" those of
    // the opening. The picture's menu opens on a right click without movement (which then
    // measures nothing) or from the keyboard.
    TResultInputs ResultInputs() const;
    void CopyResult();
    // Throws OrvalisError when the picture cannot be written; never writes over the opened one.
    void SaveAnnotatedPictureAs(const QString& path);
    void CancelDrag();
    void BackToAutomatic();
    QMenu* PictureMenu = nullptr;

    // Optics and plausibility (app/MainFormNotes.cpp), below the precise panel in the room
    // right of the link: the effective factor against the telescope's native focal length
    // (entered once, kept in the settings) and the sampling against Nyquist, then how many
    // notes there are; the tooltip says everything in full. Never modal, never throws.
    QLabel* FactorLabel = nullptr;
    QLabel* NotesLabel = nullptr;
    QAction* NativeFocalLengthAction = nullptr;
    std::optional<double> NativeFocalLength_mm;
    void SetNativeFocalLength(std::optional<double> focalLength_mm);
    std::vector<std::string> CurrentNotes() const;
    void UpdateResultNotes();

    // Night mode (app/MainFormNight.cpp): NightPalette for the whole window, the overlays
    // drawn into the picture keep their colours; kept in the settings. "About Orvalis" opens
    // a box that does not block (F1).
    QAction* NightModeAction = nullptr;
    QAction* AboutAction = nullptr;
    void SetNightMode(bool on);
    QMessageBox* ShowAbout();
    QAction* CopyResultAction = nullptr;
    QAction* SaveAnnotatedAction = nullptr;
    QAction* BackToAutomaticAction = nullptr;

    // The picture box's zoom (app/MainFormZoom.cpp): fit (Ctrl+0), actual pixels (Ctrl+1), in
    // and out in steps (Ctrl++, Ctrl+-, Ctrl+wheel), from the picture menu too. The overlays,
    // the magnifier and the measurement by hand work in picture pixels at any zoom. Until the
    // user chooses, pictures open at their actual pixels; a choice is kept in the settings.
    TPictureZoom* PictureZoom = nullptr;

    // Every frame of the video shown measured (app/MainFormFrames.cpp): "Measure every frame…"
    // (Ctrl+M, picture menu) opens a frames window that measures them in its worker with the
    // fields' target, place and optics and each frame's own time (else the fields'), then
    // shows the summary and the plot; a frame clicked there opens in the picture box.
    QAction* MeasureFramesAction = nullptr;
    QPointer<TFramesWindow> FramesWindow; // the last one opened, until it closes
    void MeasureEveryFrame();
    void OpenVideoFrame(const QString& path, int index);

    // Event handlers, named after the control and the event.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void SpinEdit1Change(QObject* Sender);
    void ComboBox1Change(QObject* Sender);
    void Edit5Change(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void Label9Click(QObject* Sender);
    void Label9MouseEnter(QObject* Sender);
    void Label9MouseLeave(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Image1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                         int X, int Y);
    void Image1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y);
    void MagnifyImageMouseEnter(QObject* Sender);
    void ScrollBox1ScrollVert(QObject* Sender);
    void ScrollBox1ScrollHorz(QObject* Sender);

signals:
    // The last opening and its precise fit have landed or been dropped.
    void OpeningSettled();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A dropped picture file opens through OpenPictureFile (of several, the first).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateDateControls();
    void CreateLocationControls();
    void CreateReadoutControls();
    void CreatePictureControls();
    void CreateOpticsControls();
    void CreatePreciseControls();
    void CreateCaptureControls();
    void SetDateFields(const TCaptureTime& time);
    void CreateResultActions();
    void CreateNotesControls();
    void CreateNightAndAbout();
    void ShowMeasurementAgain();
    void DrawMeasurement(TCanvas& canvas, const TOverlayState& state) const;
    QImage AnnotatedPicture() const;
    void OpenPictureMenu(const QPoint& global_position);
    void SetKeyboardOrder();
    void ConnectHandlers();
    void ConnectImageHandlers();
    std::array<QSpinBox*, 5> DateFields() const;
    TOverlayState OverlayState() const;
    TOptics Optics() const;
    TOpeningRequest OpeningRequest() const;
    void KeepPlacement(const TPlacement& placement);
    void KeepOpening(TOpening& opening);
    void ShowOpenedPicture(const QString& path, TOpening& opening, QImage shown = {});
    void OpenDecodedFile(int generation, const QString& path, TWorkedDecode& worked);
    void HoldInput(bool hold);
    void ConnectOpeningInputs();
    void StartPreciseFit(int generation, cv::Mat decoded, const TPreciseRequest& request);
    void LandPreciseFit(int generation, int target, const TPreciseOutcome& outcome,
                        TLimbedBitmap limbed);
    void JobLanded();
    void ShowCompositeFL(const std::optional<TCompositeFL>& focal_length);
    void CreateOpeningNote();
    void ConnectRecentPictures();
    void StartDialogInLastFolder();
    void NoteOpening(const QString& path, const TWorkedOpening& worked,
                     const TOpeningRequest& request);
    QMenu* NewRecentMenu(QWidget* parent);
    void FillRecentMenu(QMenu& menu);
    void AddOpeningEntries(QMenu& menu);
    void ShowMagnifier(int X, int Y);
    void CreateZoomControls();
    void RedrawAtZoom();
    void ShowPictureMarks(const TOpening& opening);
    void ForgetPreciseOfOtherTarget();
    void StartOpening(const QString& path, std::function<TWorkedDecode()> decode);
    void CreateFramesControls();
    TFrameSetup FrameSetup() const;

    // Runs one handler. Outermost, a failure goes to the error report; inside another handler
    // (a setter called from code) it is kept for SetFromCode, which ends the outer one with it.
    void RunHandler(const std::function<void()>& handler);
    void SetFromCode(const std::function<void()>& setter);

    std::optional<TLimbFit> FPreciseLimb; // of the last opening, for the target FPreciseTarget
    int FPreciseTarget = -1;              // the target of the fit or of FPreciseNoFit
    std::string FPreciseNoFit;            // why the last opening gave no fit, in a word
    std::unique_ptr<TPrecisePanel> FPrecisePanel;
    TDrawnLimb FDrawnLimb; // the limb the window drew into PlanetImage, to take it out again

    // What the result line names and what undo gives back.
    QString FPicturePath;                // of the picture shown
    std::optional<double> FAltitude_deg; // of the target, from the last readout
    std::optional<QPalette> FDayPalette; // the palette before night mode
    struct TManualState {
        TPoint Point1, Point2;
        QString FocalLengthText;
        QImage Shown;
    };
    std::optional<TManualState> FBeforeDrag;
    std::optional<TPlacement> FAutomaticPlacement; // of the opening, with "Auto calculation"

    TMainFormEnvironment FEnvironment;
    int FHandlerDepth = 0;
    std::exception_ptr FNestedFailure;
    bool FDropNestedFailures = false;
    bool FShown = false;

    // The opening in a worker: the newest opening's number (a fit of an older one never
    // lands), whether its specified steps still run, and the jobs not yet landed.
    std::atomic<int> FGeneration = 0;
    bool FOpeningBusy = false;
    int FPendingJobs = 0;
    QThreadPool FJobs;

    TPictureHistory FPictureHistory;
    std::unique_ptr<TOpeningNote> FOpeningNote;
    TNoteText FOpeningRemark; // shown when the opening itself has nothing to say
};
