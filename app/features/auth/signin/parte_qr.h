#pragma once

// The QR part: ZXing's encoder lives in the library tolvan_parte_qr of the data folder, loaded
// the first time a code is drawn. Kept free of Qt so that the part links only ZXing.

#include <string>
#include <vector>

namespace tolvan {

// A QR code without its quiet zone: `ancho` modules a side, row by row, true for dark.
struct MatrizQr {
    int ancho = 0;
    std::vector<bool> celdas;
};

struct FabricaDeQr {
    // Encodes UTF-8 text with error correction M; false with the reason when it cannot.
    using Codificar = bool (*)(const std::string& texto, MatrizQr* matriz, std::string* error);
    Codificar codificar = nullptr;
};

}  // namespace tolvan

extern "C" {
typedef int (*tolvan_qr_iniciar_fn)(tolvan::FabricaDeQr* fabrica);
}
