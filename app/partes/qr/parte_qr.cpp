// The QR part: encodes a text as a QR code with ZXing, handed to the program through its
// maker (features/auth/signin/parte_qr.h). Loaded the first time a code is drawn.

#include "features/auth/signin/parte_qr.h"

#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

namespace {

bool codificar(const std::string& texto, tolvan::MatrizQr* matriz, std::string* error) {
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setMargin(0);
        writer.setEccLevel(4);  // M: 15 % of the code may be lost
        const ZXing::BitMatrix m = writer.encode(texto, 0, 0);
        matriz->ancho = m.width();
        matriz->celdas.assign(static_cast<size_t>(m.width()) * static_cast<size_t>(m.height()), false);
        for (int y = 0; y < m.height(); ++y) {
            for (int x = 0; x < m.width(); ++x) matriz->celdas[static_cast<size_t>(y * m.width() + x)] = m.get(x, y);
        }
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        return false;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tolvan_qr_iniciar(tolvan::FabricaDeQr* fabrica) {
    if (!fabrica) return 1;
    fabrica->codificar = &codificar;
    return 0;
}
