#include "features/multimedia/services/lector_de_cuadros.h"

namespace tolvan {
namespace {

qsizetype buscarMarca(const QByteArray& bytes, char segundo, qsizetype desde) {
    for (qsizetype i = desde; i + 1 < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && bytes[i + 1] == segundo) return i;
    }
    return -1;
}

}  // namespace

std::vector<QByteArray> LectorDeCuadros::agregar(const QByteArray& trozo) {
    std::vector<QByteArray> cuadros;
    buffer_.append(trozo);
    while (true) {
        const qsizetype inicio = buscarMarca(buffer_, static_cast<char>(0xD8), 0);
        if (inicio < 0) {
            if (buffer_.size() > kMaximoSinInicio) buffer_.clear();
            break;
        }
        const qsizetype fin = buscarMarca(buffer_, static_cast<char>(0xD9), inicio);
        if (fin < 0) {
            // A start marker whose frame never ends: give up on it once it is larger than
            // any frame the camera sends.
            if (buffer_.size() - inicio > kMaximoDeCuadro) buffer_.clear();
            break;
        }
        cuadros.push_back(buffer_.mid(inicio, fin + 2 - inicio));
        buffer_.remove(0, fin + 2);
    }
    return cuadros;
}

}  // namespace tolvan
