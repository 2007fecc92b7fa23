#include "core/barcode/ImageProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "core/barcode/AztecDecoder.h"
#include "core/barcode/BarCode.h"
#include "core/barcode/BarCodeFinder.h"
#include "core/barcode/BarCodeReader.h"
#include "core/barcode/BullsEyeCandidate.h"
#include "core/barcode/BullsEyeScanner.h"
#include "core/barcode/CameraSearch.h"
#include "core/barcode/CornerRefiner.h"
#include "core/barcode/CutOutTrial.h"
#include "core/barcode/PlanePool.h"
#include "core/barcode/SymbolCorners.h"
#include "core/barcode/SymbolCutOut.h"
#include "core/barcode/TinyPicture.h"
#include "core/image/GrayBuf.h"
#include "core/image/GrayView.h"
#include "core/image/RGBBuf.h"
#include "core/math/PointF.h"

namespace AztecCore {
namespace Barcode {
namespace {

const char* const kDetectedArea = "Detected barcode area ";
const char* const kReadData = "Read data ";
const char* const kErrorCount = " #err=";
const char* const kNotAztec = "Code has been detected, but this is not Aztec";
const char* const kPoorQuality =
    "Aztec code detected. The image quality does not allow for reading the data. ";
const char* const kNoBarcodeArea = "Not detected barcode area";
const char* const kReadAztec = "Read Aztec code.";
const char* const kReadDirectly = " - directly";
const char* const kReadIndirectly = " - indirectly ";
const char* const kNothingFound = "Nie wykryto kodu Aztec. Examined ";
const char* const kPositionsExamined = " potential positions Aztec code.";

// The scales of a cut-out, 4 down to 1 in single precision, as the loop runs them.
constexpr float kLargestScale = 4.0f;
constexpr float kScaleStep = 0.05f;
constexpr float kSmallestScale = 1.0f;


int saturatedInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// Grid points the reader did not locate keep x = 0.
bool located(const Math::PointF& p) { return std::fabs(p.x) > 1e-6; }

bool finite(const Math::PointF& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A line between two located points; a point of non-finite coordinates (a degenerate
// mapping) would otherwise turn into a stray line to the frame's corner or border.
void drawLink(Image::RGBBuf& canvas, const Math::PointF& a, const Math::PointF& b) {
    if (finite(a) && finite(b)) canvas.draw(a.x, a.y, b.x, b.y);
}

// The photo pixel of the first pixel of the cut-out that getSymbolImage makes
// around the record.
Math::PointI cutOutOrigin(const BarCode& b) {
    const SymbolCutOut::Box box = SymbolCutOut::box(b);
    return Math::PointI(saturatedInt(box.left), saturatedInt(box.top));
}

// Swaps dark and light in place.
void invertPixels(Image::GrayBuf& image) {
    std::uint8_t* pixels = image.getChannel()->pixels();
    const std::size_t count = static_cast<std::size_t>(image.getWidth()) * static_cast<std::size_t>(image.getHeight());
    for (std::size_t i = 0; i < count; ++i) pixels[i] = static_cast<std::uint8_t>(255 - pixels[i]);
}

// The image with dark and light swapped for as long as it lives, on every way out.
class InvertedWhileAlive {
public:
    explicit InvertedWhileAlive(Image::GrayBuf& image) : image_(image) { invertPixels(image_); }
    ~InvertedWhileAlive() { invertPixels(image_); }
    InvertedWhileAlive(const InvertedWhileAlive&) = delete;
    InvertedWhileAlive& operator=(const InvertedWhileAlive&) = delete;

private:
    Image::GrayBuf& image_;
};

// The bull's-eyes that the whole-picture scan finds, by polarity.
struct ScannedBullsEyes {
    std::vector<BullsEyeCandidate> darkCentres;
    std::vector<BullsEyeCandidate> lightCentres;
};

ScannedBullsEyes scanBullsEyes(const Image::GrayBuf& picture) {
    ScannedBullsEyes found;
    for (const BullsEyeCandidate& c : BullsEyeScanner().scan(Image::GrayView::of(picture)))
        (c.polarity == BullsEyeCandidate::Polarity::DarkCentre ? found.darkCentres : found.lightCentres).push_back(c);
    return found;
}

// The scan puts the centre of pixel (x, y) at (x, y).
Math::PointI centrePixel(const BullsEyeCandidate& c) {
    return Math::PointI(static_cast<int>(std::lround(c.centre.x)), static_cast<int>(std::lround(c.centre.y)));
}

// The record's bull's-eye where the scan found it: its centre, form and corner square
// (the corner modules at +-3 modules for a compact bull's-eye, +-5 otherwise).
void placeBullsEye(BarCode& b, const BullsEyeCandidate& c) {
    b.subtype = c.form == Compact ? Compact : FullRange;
    const double half = (b.subtype == Compact ? 3.0 : 5.0) * c.moduleSize;
    b.center = Math::PointF(c.centre.x + 0.5, c.centre.y + 0.5);
    b.corners = {Math::PointF(b.center.x - half, b.center.y - half), Math::PointF(b.center.x + half, b.center.y - half),
                 Math::PointF(b.center.x + half, b.center.y + half), Math::PointF(b.center.x - half, b.center.y + half)};
}

// A point of a rescaled cut-out back in the photo. The resampler puts an edge at
// fraction (p - 0.5) / n of a line of n pixels and starts the output pixels from
// the first whose index reaches it, half a pixel later on average.
Math::PointF toPhoto(const Math::PointF& p, double scaleX, double scaleY, Math::PointI origin) {
    return Math::PointF(origin.x + (p.x - 0.5) / scaleX + 0.5, origin.y + (p.y - 0.5) / scaleY + 0.5);
}

// Whether p lies inside the convex quadrilateral q (either turning sense).
bool insideQuadrilateral(const std::array<Math::PointF, 4>& q, const Math::PointF& p) {
    int positive = 0;
    int negative = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        const Math::PointF& a = q[i];
        const Math::PointF& b = q[(i + 1) % q.size()];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross > 0) ++positive;
        if (cross < 0) ++negative;
    }
    return positive == 0 || negative == 0;
}

Image::GrayBuf copyOf(const Image::GrayView& view) {
    Image::GrayBuf copy;
    copy.setSize(view.width(), view.height());
    std::uint8_t* pixels = copy.getChannel()->pixels();
    for (int y = 0; y < view.height(); ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width()), view.row(y),
                    static_cast<std::size_t>(view.width()));
    return copy;
}

// 32-bit signed product that wraps like the machine word instead of overflowing.
int32_t wrappingProduct(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace

ImageProcessor::ImageProcessor()
    : finder(std::make_unique<BarCodeFinder>()),
      reader(std::make_unique<BarCodeReader>()),
      workImage(std::make_unique<Image::GrayBuf>()) {}

ImageProcessor::~ImageProcessor() {
    finder.reset();
    workImage.reset();
    reader.reset();
}

void ImageProcessor::takePlanesFrom(std::shared_ptr<PlanePool> pool) { reader->takePlanesFrom(std::move(pool)); }

int32_t ImageProcessor::readAztecCamera(Image::GrayBuf* image, std::string& status) {
    // The reader works on its own copy; the caller keeps its image.
    reader->setGray(image);
    return _readCameraFrame(nullptr, status);
}

int32_t ImageProcessor::readAztecCamera(std::shared_ptr<const Image::GrayBuf> image,
                                        std::string& status) {
    reader->setGray(std::move(image));
    return _readCameraFrame(nullptr, status);
}

int32_t ImageProcessor::readAztecCamera(const Image::GrayView& frame, std::string& status) {
    reader->setFrame(frame);
    return _readCameraFrame(nullptr, status);
}

int32_t ImageProcessor::readAztecCamera(Image::RGBBuf* frame, std::string& status) {
    message.clear();
    reads.clear();
    auto grey = std::make_shared<Image::GrayBuf>();
    if (frame != nullptr) grey->fromBuf(frame);
    Image::RGBBuf* canvas = drawAimingGuide ? frame : nullptr;
    if (canvas != nullptr) _drawAimingGuide(*canvas);
    reader->setGray(std::shared_ptr<const Image::GrayBuf>(std::move(grey)));
    return _readCameraFrame(canvas, status);
}

int32_t ImageProcessor::_readCameraFrame(Image::RGBBuf* canvas, std::string& status) {
    const int32_t stage = _readCamera(canvas, status);
    const Image::GrayView frame = reader->getFrame();
    if (stage == 2 || !TinyPicture::isSmall(frame.width(), frame.height())) return stage;
    std::string enlargedStatus;
    if (_readEnlargedFrame(frame, enlargedStatus) != 2) return stage;
    status = enlargedStatus;
    return 2;
}

int32_t ImageProcessor::_readEnlargedFrame(const Image::GrayView& frame, std::string& status) {
    // The reader may own the frame it lets go of for the enlarged one.
    const Image::GrayBuf original = copyOf(frame);
    Image::GrayBuf inverted(original);
    invertPixels(inverted);
    // Inverted before the border is put round it: a light symbol on dark, turned dark on
    // light, gets a light margin like any other.
    for (const Image::GrayBuf* source : {&original, static_cast<const Image::GrayBuf*>(&inverted)}) {
        for (const auto resampling : {TinyPicture::Resampling::Nearest, TinyPicture::Resampling::Binary}) {
            const std::optional<TinyPicture> enlarged = TinyPicture::enlarge(Image::GrayView::of(*source), resampling);
            if (!enlarged) return 0;
            reader->setGray(enlarged->image());
            if (_readCamera(nullptr, status) != 2) continue;
            for (SymbolRead& read : reads)
                for (Math::PointF& corner : read.corners) corner = enlarged->toPicture(corner);
            return 2;
        }
    }
    message.clear();
    reads.clear();
    return 0;
}

int32_t ImageProcessor::_readCamera(Image::RGBBuf* canvas, std::string& status) {
    message.clear();
    reads.clear();
    const auto candidates = reader->findBarcodeSimple();
    if (!candidates || candidates->empty() || !candidates->front()) {
        status = kNotAztec;
        return 0;
    }
    BarCode* b = candidates->front().get();

    // Every accepted bull's-eye gets its data read until one reads; a frame where none
    // does reports the first.
    CameraSearch search(*reader, *b);
    std::optional<BarCode> first;
    std::string firstStatus;
    while (std::optional<BarCode> found = search.next()) {
        BarCode& r = *found;
        const std::string detected = kDetectedArea + _aztecInfo(&r);
        const auto payload = reader->readModules(&r);
        if (payload) {
            *b = r;
            if (canvas != nullptr) {
                _drawBullsEye(*canvas, *b);
                _drawReferenceGrid(*canvas, *b);
            }
            // The description is composed again: reading the data may refine the record.
            status = kReadData + _aztecInfo(b) + "\n" + kErrorCount + std::to_string(b->correctedCodewords);
            message = *payload;
            reads.push_back(_symbolRead(*b, *payload, reader->frameFor(*b)));
            return 2;
        }
        if (!first) {
            first = std::move(r);
            firstStatus = detected;
        }
    }
    if (first) {
        *b = *first;
        if (canvas != nullptr) {
            _drawBullsEye(*canvas, *b);
            _drawReferenceGrid(*canvas, *b);
        }
        status = firstStatus;
        return 1;
    }

    *b = search.lastStartPoint();
    if (canvas != nullptr) _drawBullsEye(*canvas, *b);
    status = b->subtype == AztecSubtype::None ? std::string(kNotAztec) : kPoorQuality + _aztecInfo(b);
    return 0;
}

SymbolRead ImageProcessor::_symbolRead(const BarCode& b, std::vector<uint8_t> payload,
                                       const Image::GrayView& image) const {
    const int32_t corrections = b.correctedCodewords;
    std::array<Math::PointF, 4> seen = SymbolCorners::cornersAsSeen(b);
    if (measureCorners && image.isValid())
        seen = CornerRefiner::refine(image, SymbolCorners::side(b), SymbolCorners::cornerMappings(b), seen);
    return SymbolRead{std::move(payload), b, corrections, SymbolCorners::inSymbolOrder(seen, b.rotation, b.mirrored)};
}

bool ImageProcessor::_insideReadSymbol(Math::PointI position) const {
    const Math::PointF p(position.x + 0.5, position.y + 0.5);
    for (const SymbolRead& read : reads)
        if (insideQuadrilateral(read.corners, p)) return true;
    return false;
}

int32_t ImageProcessor::readAztecPhoto(Image::RGBBuf* photo, std::string& status) {
    message.clear();
    reads.clear();
    if (photo != nullptr)
        workImage->fromBuf(photo);
    else
        workImage->setSize(0, 0);
    const int w = workImage->getWidth();
    const int h = workImage->getHeight();
    // Too small for the finder: only the enlarged picture can be read.
    if (TinyPicture::isTiny(w, h) || !workImage->isValid()) {
        if (_readEnlargedPhoto(status) == 2) return 2;
        status = kNoBarcodeArea;
        return 0;
    }
    const int32_t stage = _readPhotoImage(status, true, {});
    if (stage == 2 || !TinyPicture::isSmall(w, h)) return stage;
    std::string enlargedStatus;
    if (_readEnlargedPhoto(enlargedStatus) != 2) return stage;
    status = enlargedStatus;
    return 2;
}

int32_t ImageProcessor::_readPhotoImage(std::string& status, bool invertedPass,
                                        const std::vector<Math::PointI>& morePositions) {
    const auto positions = finder->find(workImage.get());
    const ScannedBullsEyes scanned = scanBullsEyes(*workImage);
    PhotoTally tally = _readPhotoPositions(*positions);
    if (tally.reads == 0) {
        PhotoTally more = _readPhotoPositions(morePositions);
        if (more.reads == 0) more = _readScannedBullsEyes(scanned.darkCentres);
        if (more.reads > 0) tally = more;
    }
    const bool anyPosition = !positions->empty() || !morePositions.empty() || !scanned.lightCentres.empty();
    if (invertedPass && anyPosition && tally.reads == 0 && tally.detections == 0) {
        // Light modules on dark: the finder's positions hold for either polarity, and
        // the scan's light-centred bull's-eyes are dark-centred once swapped.
        const InvertedWhileAlive inverted(*workImage);
        PhotoTally swapped = _readPhotoPositions(*positions);
        if (swapped.reads == 0) swapped = _readPhotoPositions(morePositions);
        if (swapped.reads == 0) swapped = _readScannedBullsEyes(scanned.lightCentres);
        if (swapped.reads > 0) tally = swapped;
    }

    if (tally.reads > 0) {
        status = kReadAztec + tally.how;
        return 2;
    }
    if (tally.detections > 0) {
        status = kPoorQuality;
        return 1;
    }
    if (positions->empty()) {
        status = kNoBarcodeArea;
        return 0;
    }
    status = kNothingFound + std::to_string(positions->size()) + kPositionsExamined;
    return 0;
}

// workImage holds the picture again afterwards, whatever was read.
int32_t ImageProcessor::_readEnlargedPhoto(std::string& status) {
    const Image::GrayBuf picture(*workImage);
    Image::GrayBuf inverted(picture);
    invertPixels(inverted);
    for (const Image::GrayBuf* source : {&picture, static_cast<const Image::GrayBuf*>(&inverted)}) {
        for (const auto resampling : {TinyPicture::Resampling::Nearest, TinyPicture::Resampling::Binary}) {
            const std::optional<TinyPicture> enlarged = TinyPicture::enlarge(Image::GrayView::of(*source), resampling);
            if (!enlarged) continue;
            *workImage = *enlarged->image();
            // A small picture is mostly the symbol: its centre is a position of its own.
            const Math::PointI centre(workImage->getWidth() / 2, workImage->getHeight() / 2);
            std::string enlargedStatus;
            if (_readPhotoImage(enlargedStatus, false, {centre}) != 2) continue;
            for (SymbolRead& read : reads)
                for (Math::PointF& corner : read.corners) corner = enlarged->toPicture(corner);
            *workImage = picture;
            status = enlargedStatus;
            return 2;
        }
    }
    *workImage = picture;
    message.clear();
    reads.clear();
    return 0;
}

ImageProcessor::PhotoTally ImageProcessor::_readPhotoPositions(const std::vector<Math::PointI>& positions) {
    PhotoTally tally;
    for (const Math::PointI& position : positions)
        if (_readPhotoPosition(position, tally, nullptr)) break;
    return tally;
}

ImageProcessor::PhotoTally ImageProcessor::_readScannedBullsEyes(const std::vector<BullsEyeCandidate>& bullsEyes) {
    PhotoTally tally;
    for (const BullsEyeCandidate& bullsEye : bullsEyes)
        if (_readPhotoPosition(centrePixel(bullsEye), tally, &bullsEye)) break;
    return tally;
}

bool ImageProcessor::_readPhotoPosition(Math::PointI position, PhotoTally& tally, const BullsEyeCandidate* scanned) {
    if (readAllSymbols && _insideReadSymbol(position)) return false;
    const auto positionReader = std::make_unique<BarCodeReader>();
    // The photo outlives the reader and is not changed while it reads.
    positionReader->setFrame(Image::GrayView::of(*workImage));
    const auto records = positionReader->findBarcodeSimple();
    BarCode* b = records->front().get();

    if (!positionReader->readBullsEye(b, position)) {
        // The scan measured the bull's-eye better than a ring that failed can: the margin
        // round a small symbol can pass for rings of a much larger bull's-eye.
        if (scanned != nullptr) placeBullsEye(*b, *scanned);
        // A mode ring that was not accepted says nothing of the symbol's size.
        b->setL(0);
        const auto cutOut = positionReader->getSymbolImage(b);
        const CutOutTrial trial(CutOutTrial::Centre::Ring, SymbolCutOut::moduleSize(*b));
        if (_readScaledCutOut(cutOut.get(), cutOutOrigin(*b), tally, trial))
            ++tally.detections;
        return tally.reads > 0 && !readAllSymbols;
    }

    ++tally.detections;
    if (const auto payload = positionReader->readModules(b)) {
        message = *payload;
        reads.push_back(_symbolRead(*b, *payload, Image::GrayView::of(*workImage)));
        tally.how = kReadDirectly;
        ++tally.reads;
    } else {
        // Bull's-eye hits of the rescaled cut-out add nothing: this one counts already.
        const auto cutOut = positionReader->getSymbolImage(b);
        const CutOutTrial trial(CutOutTrial::Centre::BullsEye, SymbolCutOut::moduleSize(*b));
        _readScaledCutOut(cutOut.get(), cutOutOrigin(*b), tally, trial);
    }
    return !readAllSymbols;
}

bool ImageProcessor::_readScaledCutOut(Image::GrayBuf* cutOut, Math::PointI origin, PhotoTally& tally,
                                       CutOutTrial trial) {
    if (cutOut == nullptr || !cutOut->isValid() || !trial.worthRescaling()) return false;
    // One scratch image for every scale: the scales fall, so the first size is the
    // largest and the plane is allocated once.
    const auto scratch = std::make_unique<Image::GrayBuf>();
    for (const float s : _cutOutScales()) {
        int sw = 0;
        int sh = 0;
        if (!_scaledSide(cutOut->getWidth(), s, maxImageSide, sw) ||
            !_scaledSide(cutOut->getHeight(), s, maxImageSide, sh))
            continue;
        if (!trial.readsScale(static_cast<double>(sw) * static_cast<double>(sh))) break;
        const std::size_t readsBefore = reads.size();
        try {
            scratch->setSize(sw, sh);
            scratch->resampleBinaryImage(cutOut);
            bool bullsEyeFound = false;
            CutOutTrial::ModeMessage modeMessage;
            const auto read = _readCentredSymbol(scratch.get(), bullsEyeFound, &modeMessage);
            if (read && trial.takes(modeMessage)) {
                message = read->payload;
                const double scaleX = static_cast<double>(sw) / cutOut->getWidth();
                const double scaleY = static_cast<double>(sh) / cutOut->getHeight();
                for (Math::PointF& corner : read->corners) corner = toPhoto(corner, scaleX, scaleY, origin);
                reads.push_back(std::move(*read));
                tally.how = kReadIndirectly + std::to_string(s);
                ++tally.reads;
                break;
            }
            trial.noteFailure(bullsEyeFound ? std::optional<CutOutTrial::ModeMessage>(modeMessage) : std::nullopt,
                              read != nullptr);
        } catch (const std::bad_alloc& e) {
            reads.resize(readsBefore);
            std::cout << "bad_alloc caught: " << e.what() << "\n";
        }
    }
    return trial.sawBullsEye();
}

const std::vector<float>& ImageProcessor::_cutOutScales() {
    static const std::vector<float> scales = [] {
        std::vector<float> all;
        for (float s = kLargestScale; s >= kSmallestScale; s -= kScaleStep) all.push_back(s);
        return all;
    }();
    return scales;
}

bool ImageProcessor::_scaledSide(int side, float scale, int32_t limit, int& scaled) {
    const float product = static_cast<float>(side) * scale;
    if (!(product < 2147483648.0f)) return false;  // beyond every int limit
    scaled = static_cast<int>(product);
    return scaled <= limit;
}

std::unique_ptr<std::vector<uint8_t>> ImageProcessor::readAztecSymbol(Image::GrayBuf* image,
                                                                      bool& bullsEyeFound) {
    const auto read = _readCentredSymbol(image, bullsEyeFound, nullptr);
    if (!read) return nullptr;
    return std::make_unique<std::vector<uint8_t>>(std::move(read->payload));
}

std::unique_ptr<SymbolRead> ImageProcessor::_readCentredSymbol(Image::GrayBuf* image, bool& bullsEyeFound,
                                                               CutOutTrial::ModeMessage* modeMessage) {
    const auto symbolReader = std::make_unique<BarCodeReader>();
    // The image outlives the reader and is not changed while it reads.
    if (image != nullptr)
        symbolReader->setFrame(Image::GrayView::of(*image));
    else
        symbolReader->setGray(static_cast<Image::GrayBuf*>(nullptr));
    const auto records = symbolReader->findBarcodeSimple();
    BarCode* b = records->front().get();
    const Math::PointI start = image != nullptr ? Math::PointI(image->getWidth() / 2, image->getHeight() / 2)
                                                : Math::PointI(0, 0);
    bullsEyeFound = symbolReader->readBullsEye(b, start);
    if (!bullsEyeFound) return nullptr;
    if (modeMessage != nullptr) *modeMessage = CutOutTrial::ModeMessage::of(*b);
    auto payload = symbolReader->readModules(b);
    if (!payload) return nullptr;
    return std::make_unique<SymbolRead>(_symbolRead(*b, std::move(*payload), symbolReader->getFrame()));
}

std::string ImageProcessor::getMessageString() const {
    return std::string(message.begin(), message.end());
}

std::string ImageProcessor::_aztecInfo(const BarCode* b) {
    const int32_t codewords = b->C_w() > 0 ? b->C_w() : 1;
    const int32_t eccPercent = wrappingProduct(100, b->K()) / codewords;
    return "(" + _subtype2string(b->subtype) + " " + _rot2string(b->rotation) +
           _mirror2string(b->mirrored) + " L: " + std::to_string(b->getL()) +
           " D: " + std::to_string(wrappingProduct(b->dataCodewords, b->B())) +
           " ECC: " + std::to_string(eccPercent) + "%)";
}

std::string ImageProcessor::_subtype2string(const AztecSubtype& subtype) {
    switch (subtype) {
        case AztecSubtype::Compact: return "C";
        case AztecSubtype::FullRange: return "F";
        default: return "?";
    }
}

std::string ImageProcessor::_rot2string(const Rotation& rotation) {
    switch (rotation) {
        case Rotation::Rot0: return "0'";
        case Rotation::Rot90: return "90'";
        case Rotation::Rot180: return "180'";
        case Rotation::Rot270: return "270'";
        default: return "?'";
    }
}

std::string ImageProcessor::_mirror2string(bool mirrored) { return mirrored ? "M" : ""; }

// Outlined dark just outside a light line; the cross marks where the search starts.
void ImageProcessor::_drawAimingGuide(Image::RGBBuf& canvas) {
    const int w = canvas.getWidth();
    const int h = canvas.getHeight();
    const int64_t r = static_cast<int64_t>(std::min(0.9 * w, 0.9 * h) / 2.0);
    const int64_t cx = w / 2;
    const int64_t cy = h / 2;
    canvas.color(64, 32, 8);
    canvas.box(saturatedInt(cx - r - 1), saturatedInt(cy - r - 1), saturatedInt(cx + r + 1),
               saturatedInt(cy + r + 1));
    canvas.color(255, 160, 32);
    canvas.box(saturatedInt(cx - r), saturatedInt(cy - r), saturatedInt(cx + r), saturatedInt(cy + r));
    const double d = 0.02 * static_cast<double>(r);
    const double x = static_cast<double>(cx);
    const double y = static_cast<double>(cy);
    canvas.draw(x - d, y - d, x + d, y + d);
    canvas.draw(x - d, y + d, x + d, y - d);
}

void ImageProcessor::_drawBullsEye(Image::RGBBuf& canvas, const BarCode& b) {
    canvas.color(0, 255, 0);
    for (std::size_t i = 0; i < b.corners.size(); ++i)
        drawLink(canvas, b.corners[i], b.corners[(i + 1) % b.corners.size()]);
    canvas.color(0, 0, 255);
    const Math::PointF& c = b.center;
    drawLink(canvas, Math::PointF(c.x - 3, c.y - 3), Math::PointF(c.x + 3, c.y + 3));
    drawLink(canvas, Math::PointF(c.x - 3, c.y + 3), Math::PointF(c.x + 3, c.y - 3));
}

// Row and column 19 are reached only as the far end of a link.
void ImageProcessor::_drawReferenceGrid(Image::RGBBuf& canvas, const BarCode& b) {
    canvas.color(0, 255, 128);
    const auto& g = b.referenceGrid;
    for (std::size_t i = 0; i + 1 < g.size(); ++i) {
        for (std::size_t j = 0; j + 1 < g.size(); ++j) {
            if (located(g[j][i]) && located(g[j + 1][i])) drawLink(canvas, g[j][i], g[j + 1][i]);
            if (located(g[j][i]) && located(g[j][i + 1])) drawLink(canvas, g[j][i], g[j][i + 1]);
        }
    }
}

}  // namespace Barcode
}  // namespace AztecCore
