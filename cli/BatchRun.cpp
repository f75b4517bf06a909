#include "cli/BatchRun.h"

#include "astro/OrvalisError.h"
#include "cli/AnnotatedPicture.h"
#include "cli/CaptureJson.h"
#include "cli/CliOutput.h"
#include "cli/MeasureInputs.h"
#include "cli/PreciseCli.h"
#include "cli/RunPlot.h"
#include "imaging/PictureDecoding.h"
#include "workflow/FileNameBytes.h"
#include "workflow/FocalLengthSummary.h"
#include "workflow/FrameLoop.h"
#include "workflow/JobCount.h"
#include "workflow/OrderedRun.h"
#include "workflow/MemoryShortage.h"
#include "workflow/PictureSource.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <ostream>

namespace {

constexpr char ProgramName[] = "orvalis-cli";
constexpr qsizetype ProgressLeastFiles = 4; // fewer files finish before a progress line helps
constexpr char EraseLine[] = "\r\x1b[K";    // back to the column 0, clear to the end

// One line on standard error, rewritten for every file while many files are measured.
class TProgress {
public:
    TProgress(std::ostream& err, qsizetype total, bool shown)
        : FErr(err), FTotal(total), FShown(shown && total >= ProgressLeastFiles) {}

    void Show(qsizetype index, const QString& file) {
        if (FShown) {
            const TStandardErrorKept kept;
            FErr << EraseLine << "[" << index + 1 << "/" << FTotal << "] "
                 << PrintableFileName(file) << std::flush;
        }
    }
    void Clear() {
        if (FShown) {
            const TStandardErrorKept kept;
            FErr << EraseLine << std::flush;
        }
    }

private:
    std::ostream& FErr;
    qsizetype FTotal;
    bool FShown;
};

// What the threads share, read only.
struct TRunContext {
    const TCliRequest& Request;
    const std::optional<TReadoutReport>& Shared;
    std::optional<TDateTimeFields> OptionLocal;
    QLocale Locale;
};

enum class TItemKind { Picture, Frame, VideoEnd, Failure };

// One result, handed on in the order of the files and frames.
struct TItem {
    TItemKind Kind = TItemKind::Failure;
    QString File;
    int Frame = 0; // from 1
    TCaptureFacts Facts;
    TMeasureInputs Inputs;
    std::optional<TAutomaticMeasurement> Measurement;
    QString AnnotatedPath;       // planned, then written; empty without --annotate
    std::string AnnotateFailure; // the measurement stands when only its picture failed
    QString FrameTime;           // a frame's UTC time, empty without one
    std::string Failure;
    bool Usage = false;  // the failure is a time or target no option gave
    bool Unread = false; // a frame the file no longer gives: the file's failure, not a rejection
    // A video's end: its frames as the header counts them, those missing, the times' source.
    int VideoFrames = 0;
    int MissingFrames = 0;
    std::string FrameTimes;
};

std::string FileName(const QString& file) {
    return FileNameBytes(file);
}

// The run's readout when the inputs are the options', else the inputs' own.
TReadoutReport ReportFor(const TRunContext& run, const TMeasureInputs& inputs) {
    const TCliRequest& r = run.Request;
    if (run.Shared && inputs.TimeFromOption() && r.Given.Target &&
        inputs.LongitudeText == r.LongitudeText && inputs.LatitudeText == r.LatitudeText) {
        return *run.Shared;
    }
    return ReadoutFor(inputs, run.Locale);
}

// The annotated picture under its planned name or the next free one; a failed write is kept
// apart from the measurement, which stands.
void Annotate(TItem& item) {
    try {
        item.AnnotatedPath =
            WriteAnnotatedPicture(AnnotatedPicture(*item.Measurement), item.AnnotatedPath);
    } catch (const OrvalisError& failure) {
        item.AnnotateFailure = failure.what();
        item.AnnotatedPath.clear();
    }
    item.Measurement->Opening.Bitmap = QImage();
}

// Measures `picture` into `item` with its facts; failures are kept in the item.
void MeasureInto(TItem& item, cv::Mat picture, TSampleDepth depth, const TRunContext& run) {
    try {
        if (picture.empty()) {
            throw OrvalisError(NoPictureReadMessage);
        }
        item.Inputs = ResolveInputs(run.Request, run.OptionLocal, item.Facts);
        const bool keep = !item.AnnotatedPath.isEmpty();
        item.Measurement =
            MeasureAutomatically(std::move(picture), depth, ReportFor(run, item.Inputs),
                                 item.Inputs.Optics(), PrintableFileName(item.File), keep);
        if (keep) {
            Annotate(item);
        }
    } catch (const TUsageError& failure) {
        item.Failure = failure.what();
        item.Usage = true;
    } catch (const std::exception& failure) {
        item.Measurement.reset();
        item.Failure = failure.what();
    }
}

TItem MeasurePictureFile(const QString& file, const QString& annotated, const TRunContext& run) {
    TItem item;
    item.Kind = TItemKind::Picture;
    item.File = file;
    item.AnnotatedPath = annotated;
    TDecodedPicture decoded;
    try {
        decoded = DecodeWithFacts(PictureFile(FileName(file)), /*quiet=*/true);
    } catch (const std::exception& failure) {
        item.Failure = failure.what();
        return item;
    }
    item.Facts = std::move(decoded.Facts);
    MeasureInto(item, std::move(decoded.Picture), decoded.Depth, run);
    return item;
}

bool IsUsage(const std::exception_ptr& failure) {
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const TUsageError&) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

// A frame's inputs as a picture's: each option given, else the frame's facts.
TFrameSetup FrameSetup(const TRunContext& run) {
    return [&run](const TCaptureFacts& facts) {
        const TMeasureInputs inputs = ResolveInputs(run.Request, run.OptionLocal, facts);
        return TFrameInputs{ReportFor(run, inputs), inputs.Optics()};
    };
}

TItem FrameItem(const QString& file, TFrameMeasurement frame) {
    TItem item;
    item.Kind = TItemKind::Frame;
    item.File = file;
    item.Frame = frame.Index + 1;
    if (frame.Inputs) {
        item.FrameTime = QString::fromStdString(UtcText(frame.Inputs->Readout.UT));
    } else if (frame.Facts.Time) {
        item.FrameTime = QString::fromStdString(UtcText(CaptureUtc(*frame.Facts.Time)));
    }
    item.Facts = std::move(frame.Facts);
    item.Measurement = std::move(frame.Measured);
    item.Failure = std::move(frame.Failure);
    item.Unread = frame.Unread;
    item.Usage = IsUsage(frame.Error);
    return item;
}

TItem FailedFile(const QString& file, const std::string& message, bool usage = false) {
    TItem item;
    item.File = file;
    item.Failure = message;
    item.Usage = usage;
    return item;
}

// The video's frames as tasks, then its end; one failure when it cannot be measured at all.
void AddVideo(TOrderedRun<TItem>& batch, const QString& file, const TRunContext& run) {
    std::shared_ptr<const TSerVideo> video;
    TCaptureFacts header;
    try {
        video = std::make_shared<const TSerVideo>(FileName(file), PictureLimits);
        header = video->Facts();
        // A time and a target at all, else one message rather than one per frame.
        ResolveInputs(run.Request, run.OptionLocal, FrameFacts(*video, header, 0));
    } catch (const TUsageError& failure) {
        batch.Add([=] { return FailedFile(file, failure.what(), true); });
        return;
    } catch (const std::exception& failure) {
        batch.Add(
            [file, message = std::string(failure.what())] { return FailedFile(file, message); });
        return;
    }
    const std::vector<int> frames = ChosenFrames(run.Request.Frames, video->FrameCount());
    const auto setup = std::make_shared<const TFrameSetup>(FrameSetup(run));
    for (const int index : frames) {
        batch.Add([file, video, header, index, setup] {
            return FrameItem(file,
                             MeasureFrame(*video, header, index, *setup, PrintableFileName(file)));
        });
    }
    batch.Add([file, video, header, none_chosen = frames.empty(), &run] {
        TItem end;
        end.Kind = TItemKind::VideoEnd;
        end.File = file;
        end.Facts = header;
        end.VideoFrames = video->Header().FrameCount;
        end.MissingFrames = video->MissingFrames();
        end.FrameTimes = run.OptionLocal ? "option" : FrameTimesName(FrameTimesOf(*video));
        if (none_chosen) {
            end.Failure = "--frames picks no frame of its " + std::to_string(video->FrameCount()) +
                          " whole frames";
        }
        return end;
    });
}

void Count(TFocalLengthSummary& summary, const TItem& item) {
    summary.Add(ItemOutcome(item.Frame, item.Measurement, item.Failure));
}

// Writes each result as it is handed on, keeps the summaries and the exit status.
class TBatchOutput {
public:
    TBatchOutput(const TCliRequest& request, std::ostream& out, std::ostream& err,
                 TProgress& progress)
        : FRequest(request), FOut(out), FErr(err), FProgress(progress) {
        if (!request.PlotPath.isEmpty()) {
            FPlot.emplace(request);
        }
    }

    void Write(TItem& item) {
        FProgress.Clear();
        switch (item.Kind) {
        case TItemKind::Picture:
            WritePicture(item);
            break;
        case TItemKind::Frame:
            WriteFrame(item);
            break;
        case TItemKind::VideoEnd:
            WriteVideoEnd(item);
            break;
        case TItemKind::Failure:
            Fail(item);
            break;
        }
    }

    void WriteRunSummary() {
        if (FRequest.Summary) {
            QJsonObject summary = FRun.Json();
            summary.insert("files", int(FRequest.Files.size()));
            Line(QJsonObject{{"summary", summary}}, "summary: " + FRun.Text());
        }
        if (FPlot && !FPlot->Write(FErr)) {
            FStatus = FStatus == ExitUsage ? ExitUsage : ExitFailure;
        }
    }

    int Status() const { return FStatus; }

private:
    void Line(const QJsonObject& json, const std::string& text) {
        FOut << (FRequest.Json ? JsonLine(json) : text) << '\n' << std::flush;
    }

    // A usage failure outranks a failed picture in the exit status.
    void Fail(const TItem& item) {
        const TStandardErrorKept kept; // not lost while a decoder on another thread is quiet
        FErr << ProgramName << ": " << PrintableFileName(item.File) << ": " << item.Failure << '\n'
             << std::flush;
        if (FRequest.Json) {
            FOut << JsonLine(FailureJson(item.File, item.Failure)) << '\n' << std::flush;
        }
        FStatus = item.Usage || FStatus == ExitUsage ? ExitUsage : ExitFailure;
    }

    // The run's summary and plot count every picture and frame.
    void CountInRun(const TItem& item) {
        Count(FRun, item);
        if (FPlot) {
            FPlot->Add(item.Measurement, item.Failure, item.Frame);
        }
    }

    void WritePicture(const TItem& item) {
        CountInRun(item);
        if (!item.Measurement) {
            Fail(item);
            return;
        }
        const TAutomaticMeasurement& m = *item.Measurement;
        const std::string result_line = ResultLine(m.Result);
        QJsonObject json = MeasurementJson(item.File, m, item.AnnotatedPath);
        json.insert("precise", PreciseJson(m.Opening.Precise));
        json.insert("result_line", QString::fromStdString(result_line));
        json.insert("capture", InputsJson(item.Inputs, item.Facts));
        if (!item.AnnotateFailure.empty()) {
            json.insert("annotate_error", QString::fromStdString(item.AnnotateFailure));
        }
        Line(json, MeasurementText(item.File, m) + '\n' + result_line);
        if (!item.AnnotateFailure.empty()) {
            const TStandardErrorKept kept;
            FErr << ProgramName << ": " << PrintableFileName(item.File) << ": "
                 << item.AnnotateFailure << '\n'
                 << std::flush;
            FStatus = FStatus == ExitUsage ? ExitUsage : ExitFailure;
        }
    }

    void WriteFrame(const TItem& item) {
        Count(FVideo, item);
        CountInRun(item);
        if (item.Unread) {
            Fail(item);
            return;
        }
        const QString& time = item.FrameTime;
        const QString label =
            QStringLiteral("%1 frame %2 %3").arg(ShownName(item.File)).arg(item.Frame).arg(time);
        if (!item.Measurement) {
            QJsonObject json{{"file", ShownName(item.File)},
                             {"frame", item.Frame},
                             {"rejected", QString::fromStdString(item.Failure)}};
            if (!time.isEmpty()) {
                json.insert("time_utc", time);
            }
            Line(json, label.toStdString() + ": rejected: " + item.Failure);
            return;
        }
        const TAutomaticMeasurement& m = *item.Measurement;
        const std::string result_line = ResultLine(m.Result);
        QJsonObject json = MeasurementJson(item.File, m);
        json.insert("frame", item.Frame);
        json.insert("time_utc", time);
        json.insert("precise", PreciseJson(m.Opening.Precise));
        json.insert("result_line", QString::fromStdString(result_line));
        Line(json, MeasurementText(label, m) + '\n' + result_line);
    }

    void WriteVideoEnd(const TItem& item) {
        QJsonObject summary = FVideo.Json();
        summary.insert("file", ShownName(item.File));
        summary.insert("video_frames", item.VideoFrames);
        summary.insert("frames_missing", item.MissingFrames);
        summary.insert("frame_times", QString::fromStdString(item.FrameTimes));
        summary.insert("capture", CaptureJson(item.Facts, 0, 0));
        std::string text = PrintableFileName(item.File) + ": summary: " + FVideo.Text() +
                           "; frame times: " + FrameTimesText(item.FrameTimes);
        if (item.MissingFrames > 0) {
            text +=
                "; " + std::to_string(item.MissingFrames) + " frames missing (the file ends early)";
        }
        Line(QJsonObject{{"summary", summary}}, text);
        if (!item.Failure.empty() || FVideo.Measured() == 0) {
            TItem failed = item;
            if (failed.Failure.empty()) {
                failed.Failure = "no frame could be measured";
            }
            Fail(failed);
        }
        FVideo = {};
    }

    static std::string FrameTimesText(const std::string& source) {
        if (source == "trailer") {
            return "each frame's own, from the file's trailer";
        }
        if (source == "header") {
            return "the header's start time for every frame (the file has no trailer)";
        }
        return source == "option" ? "--time for every frame" : source;
    }

    const TCliRequest& FRequest;
    std::ostream& FOut;
    std::ostream& FErr;
    TProgress& FProgress;
    TFocalLengthSummary FVideo;
    TFocalLengthSummary FRun;
    std::optional<TRunPlot> FPlot;
    int FStatus = ExitSuccess;
};

// One job per core for many items; a single picture gets every core through its fit's own
// threads. A video counts as many items.
int JobsOf(const TCliRequest& request, std::ostream& err) {
    const bool videos =
        std::any_of(request.Files.begin(), request.Files.end(),
                    [](const QString& file) { return IsVideoFile(FileName(file)); });
    const int cores = UsableCores();
    const TJobCount count = JobCountFor(
        request.Jobs, videos ? std::numeric_limits<long long>::max() : request.Files.size(), cores);
    if (count.Capped) {
        const TStandardErrorKept kept;
        err << ProgramName << ": --jobs " << request.Jobs << " is more than the " << cores
            << " cores this process may use: " << count.Jobs << " jobs\n"
            << std::flush;
    }
    return count.Jobs;
}

} // namespace

int MeasureFiles(const TCliRequest& request, const std::optional<TReadoutReport>& shared,
                 std::ostream& out, std::ostream& err, const TCliEnvironment& environment,
                 const QLocale& locale) {
    std::optional<TDateTimeFields> option_local;
    if (request.Given.Time) {
        option_local = LocalFields(request, environment);
    }
    const TRunContext run{request, shared, option_local, locale};
    std::optional<TAnnotationNames> names;
    if (!request.AnnotateFolder.isEmpty()) {
        names.emplace(request.AnnotateFolder, request.Files);
    }
    TProgress progress(err, request.Files.size(), environment.ErrorsToTerminal);
    TBatchOutput output(request, out, err, progress);
    const int jobs = JobsOf(request, err);
    const TImageLibraryThreads library_threads(jobs);
    {
        TOrderedRun<TItem> batch(jobs, std::size_t(jobs) * WaitingPerJob,
                                 [&output](TItem& item) { output.Write(item); });
        for (qsizetype i = 0; i < request.Files.size(); ++i) {
            const QString& file = request.Files[i];
            progress.Show(i, file);
            if (IsVideoFile(FileName(file))) {
                AddVideo(batch, file, run);
                continue;
            }
            const QString annotated = names ? names->Next(file) : QString();
            batch.Add([&run, file, annotated] { return MeasurePictureFile(file, annotated, run); });
        }
        batch.Finish();
    }
    output.WriteRunSummary();
    return output.Status();
}
