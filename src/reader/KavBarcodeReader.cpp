#include "reader/KavBarcodeReader.h"

#include "reader/KAVBarcodeReaderImpl.h"

namespace KAVBarcodeReader {

std::shared_ptr<KavBarcodeReader> KavBarcodeReader::create() {
    return std::make_shared<KAVBarcodeReaderImpl>();
}

}  // namespace KAVBarcodeReader
