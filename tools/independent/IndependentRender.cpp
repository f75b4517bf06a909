#include "tools/independent/IndependentRender.h"

#include "tools/independent/CameraRecord.h"
#include "tools/independent/PixelSampler.h"
#include "tools/independent/PointSpread.h"

#include <opencv2/core.hpp>

#include <algorithm>

std::vector<cv::Mat> ObservedLight(const TIndependentScene& scene, bool spread) {
    std::vector<cv::Mat> kernels;
    int margin = 0;
    for (const TChannel& channel : scene.Channels) {
        if (spread) {
            kernels.push_back(PointSpreadKernel(channel, scene.Optics));
            margin = std::max(margin, kernels.back().rows / 2);
        }
    }
    // Light from beyond the frame's edge is spread into it: the canvas reaches past the frame.
    std::vector<cv::Mat> planes =
        SampleLight(scene, scene.Width + 2 * margin, scene.Height + 2 * margin,
                    scene.Body.CenterX + margin, scene.Body.CenterY + margin);
    const cv::Rect frame(margin, margin, scene.Width, scene.Height);
    for (std::size_t c = 0; c < planes.size(); ++c) {
        const cv::Mat seen = spread ? Spread(planes[c], kernels[c]) : planes[c];
        planes[c] = seen(frame).clone();
    }
    return planes;
}

cv::Mat RenderIndependent(const TIndependentScene& scene) {
    std::vector<cv::Mat> light = ObservedLight(scene);
    double peak = 0;
    for (const cv::Mat& plane : light) {
        double most = 0;
        cv::minMaxLoc(plane, nullptr, &most);
        peak = std::max(peak, most);
    }
    const cv::Mat sky = SkyElectrons(scene.Camera, scene.Width, scene.Height);
    for (cv::Mat& plane : light) {
        plane = plane * (peak > 0 ? scene.Camera.Peak_e / peak : 0) + sky;
    }
    return RecordPicture(scene.Camera, light);
}
