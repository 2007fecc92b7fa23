#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/barcode/AztecSubtype.h"
#include "core/barcode/BullsEyeCandidate.h"
#include "core/barcode/CutOutTrial.h"
#include "core/barcode/Rotation.h"
#include "core/barcode/SymbolRead.h"
#include "core/math/PointF.h"
#include "core/math/PointI.h"

namespace AztecCore {
namespace Image {
class GrayBuf;
class GrayView;
class RGBBuf;
}  // namespace Image

namespace Barcode {

class BarCode;
class BarCodeFinder;
class PlanePool;
class BarCodeReader;

// The recognition driver: sequences the reader's stages and the decoder over a
// frame, keeps the payload of its latest run and tells in a status text how far
// recognition got. One processor serves one thread at a time.
class ImageProcessor {
public:
    ImageProcessor();
    ~ImageProcessor();
    ImageProcessor(const ImageProcessor&) = delete;
    ImageProcessor& operator=(const ImageProcessor&) = delete;

    // Reads the symbol the camera is aimed at (the frame centre). Returns the
    // stage reached: 0 no bull's-eye with an accepted mode message, 1 bull's-eye
    // read but not the data, 2 data read and kept as the message. A frame narrower or
    // lower than 64 pixels that is not read is enlarged with a light border round it and
    // read again; only a read changes the outcome.
    int32_t readAztecCamera(Image::GrayBuf* image, std::string& status);
    // The same on a frame the reader may share instead of copying; the host path
    // hands every camera frame over this way.
    int32_t readAztecCamera(std::shared_ptr<const Image::GrayBuf> image, std::string& status);
    // The same on pixels the caller owns, read in place with their row stride; the
    // caller keeps them alive and unchanged until the call returns.
    int32_t readAztecCamera(const Image::GrayView& frame, std::string& status);
    // The same on a colour frame, judged on its grey conversion. With drawAimingGuide
    // set it draws into the frame the aiming guide, the bull's-eye of the last attempt
    // and the reference grid found. A null frame reads like an empty one.
    int32_t readAztecCamera(Image::RGBBuf* frame, std::string& status);
    // The camera readings binarise into a plane from the pool, handed back to it when
    // the processor is destroyed. Before the first reading.
    void takePlanesFrom(std::shared_ptr<PlanePool> pool);

    // Reads a symbol anywhere in a still photo: the candidate finder proposes up to
    // five places, each is read directly and, failing that, through a rescaled cut-out
    // around it; where nothing is found there, the photo is read once more with dark and
    // light swapped, for light symbols on dark. Returns 0 nothing recognised, 1 a
    // bull's-eye found but no data read, 2 data read and kept as the message. Photos
    // narrower or lower than 64 pixels are enlarged with a light border round them;
    // when that reads nothing, they (and a null or empty photo) give 0 and
    // "Not detected barcode area".
    int32_t readAztecPhoto(Image::RGBBuf* photo, std::string& status);
    // Reads the symbol whose bull's-eye lies at the centre of the image with a fresh
    // reader, from that one starting point. The payload, or null; bullsEyeFound tells
    // whether the bull's-eye and its mode message were read.
    std::unique_ptr<std::vector<uint8_t>> readAztecSymbol(Image::GrayBuf* image, bool& bullsEyeFound);

    // Every byte of the latest payload, NUL bytes included; empty when none.
    std::string getMessageString() const;
    // Every symbol whose data the latest run read, in reading order; the last one's
    // payload is the message. The camera pipelines read at most one.
    const std::vector<SymbolRead>& getReads() const { return reads; }

    // The bracketed symbol summary of the status texts, e.g. "(C 0' L: 1 D: 78 ECC: 23%)".
    static std::string _aztecInfo(const BarCode* b);
    static std::string _subtype2string(const AztecSubtype& subtype);
    static std::string _rot2string(const Rotation& rotation);
    static std::string _mirror2string(bool mirrored);

    // The scales a photo cut-out is read at, in order: 4 down to 1 in steps of 0.05
    // in single precision, so that the last lies a little above 1.
    static const std::vector<float>& _cutOutScales();
    // A cut-out side times a scale, truncated; false when it exceeds the limit.
    static bool _scaledSide(int side, float scale, int32_t limit, int& scaled);

    // The overlays of the colour camera pipeline. Lines with an end of non-finite
    // coordinates (from a degenerate mapping) are left out.
    // A centred square of about 90 % of the shorter side with a cross at the centre.
    static void _drawAimingGuide(Image::RGBBuf& canvas);
    // The corner square and a 7 x 7 X on the centre of the record's bull's-eye.
    static void _drawBullsEye(Image::RGBBuf& canvas, const BarCode& b);
    // Links between neighbouring located crossings of the record's reference grid.
    static void _drawReferenceGrid(Image::RGBBuf& canvas, const BarCode& b);

    // Largest side a rescaled photo cut-out may reach.
    int32_t maxImageSide = 4000;
    // Lets the colour camera pipeline draw what it looks at and what it found.
    bool drawAimingGuide = false;
    // Lets the photo pipeline go on after a position where it found a bull's-eye, so
    // that every symbol among the finder's positions is read; positions inside a
    // symbol read already are passed over. The stage and status are composed as
    // without it.
    bool readAllSymbols = false;
    // Lets every read measure the symbol's outer corners on the image it was read in
    // (a fraction of a millisecond); without it they are extrapolated from the
    // reference grid alone, a pixel or two off.
    bool measureCorners = false;

private:
    // What the photo pipeline found over its positions.
    struct PhotoTally {
        std::string how;
        int32_t reads = 0;
        int32_t detections = 0;
    };
    // _readCamera on the frame the reader was given; a tiny frame that it does not read
    // is enlarged and read once more.
    int32_t _readCameraFrame(Image::RGBBuf* canvas, std::string& status);
    // The stages of both camera pipelines on the frame the reader was given; draws
    // into canvas when it is not null.
    int32_t _readCamera(Image::RGBBuf* canvas, std::string& status);
    // A tiny frame enlarged: stage 2 and its status when one of the enlargements reads
    // the symbol, which is then described in the frame's own coordinates; else 0.
    int32_t _readEnlargedFrame(const Image::GrayView& frame, std::string& status);
    // The photo pipeline on the grey picture in workImage: the finder's positions and,
    // when they read nothing, morePositions and the centres of the dark-centred
    // bull's-eyes that the whole-picture scan finds; then, when nothing was found, the
    // finder's positions, morePositions and the light-centred bull's-eyes on the
    // picture with dark and light swapped (invertedPass). Only a read at the further
    // positions or of the swapped picture changes the outcome.
    int32_t _readPhotoImage(std::string& status, bool invertedPass, const std::vector<Math::PointI>& morePositions);
    // The small photo in workImage enlarged with either resampling, plain and inverted,
    // and read with its centre as one more position: 2 and the status of the first that
    // reads, else 0 with the status untouched.
    int32_t _readEnlargedPhoto(std::string& status);
    PhotoTally _readPhotoPositions(const std::vector<Math::PointI>& positions);
    // The centres of bull's-eyes that the whole-picture scan found.
    PhotoTally _readScannedBullsEyes(const std::vector<BullsEyeCandidate>& bullsEyes);
    // Reads one position of the photo; true when the search ends there: its bull's-eye
    // was found or, unless every symbol is to be read, a symbol was read. A position the
    // scan found (scanned) has its cut-out placed and sized by the scan when the
    // bull's-eye is not read there.
    bool _readPhotoPosition(Math::PointI position, PhotoTally& tally, const BullsEyeCandidate* scanned);
    // Reads the cut-out rescaled from 4 down to 1 until data is read. True when a
    // bull's-eye was seen at some scale. origin: the photo pixel of the cut-out's first.
    // The trial decides how far, and which read is taken.
    bool _readScaledCutOut(Image::GrayBuf* cutOut, Math::PointI origin, PhotoTally& tally, CutOutTrial trial);
    // readAztecSymbol with the record of the reading: the read in the image's own
    // coordinates, or nothing.
    // modeMessage, when given, receives the mode message of a bull's-eye found.
    std::unique_ptr<SymbolRead> _readCentredSymbol(Image::GrayBuf* image, bool& bullsEyeFound,
                                                   CutOutTrial::ModeMessage* modeMessage);
    // A read of the symbol in `image` with its corners in that image.
    SymbolRead _symbolRead(const BarCode& b, std::vector<uint8_t> payload, const Image::GrayView& image) const;
    bool _insideReadSymbol(Math::PointI position) const;

    std::unique_ptr<BarCodeFinder> finder;
    std::unique_ptr<BarCodeReader> reader;
    std::unique_ptr<Image::GrayBuf> workImage;
    std::vector<uint8_t> message;
    std::vector<SymbolRead> reads;
};

}  // namespace Barcode
}  // namespace AztecCore
