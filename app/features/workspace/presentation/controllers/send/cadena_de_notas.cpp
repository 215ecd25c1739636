/*
 * Finds the voice note that may follow a finished one and plays it after a transition sound.
 * empezo() records the current chat and a copy of its note; when that note ends, alTerminarSola()
 * turns the message list into a step, and seguir() carries the step out once the sound is over.
 * generacion_ ties them together: a fresh start, a cut or a newer step raises it, and a waiting
 * seguir() that finds another number gives up.
 */
#include "features/workspace/presentation/controllers/send/cadena_de_notas.h"

#include "core/lectura_de_mapas.h"
#include "features/multimedia/services/audio_service.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>

namespace tolvan {
namespace {

bool textoNoVacio(const Json& m, const char* key) {
    const auto it = m.find(key);
    return it != m.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

bool tipoEs(const Json& m, const char* type) {
    const auto it = m.find("type");
    return it != m.end() && it->is_string() && it->get_ref<const std::string&>() == type;
}

}  // namespace

bool esNotaDeVozReproducible(const Json& value) {
    return value.is_object() && tipoEs(value, "audio") && !esVerdadero(value, "deleted") &&
           (textoNoVacio(value, "mediaUrl") || textoNoVacio(value, "localPath"));
}

std::optional<int> siguienteNotaEncadenable(const Json& messages, int index) {
    // A negative index is what _ubicar() returns for a note it can't find, so a lost note ends the
    // chain here.
    if (index < 0 || !messages.is_array()) return std::nullopt;
    // With a note at 0, a system message at 1, a deleted one at 2 and a playable note at 3, index
    // 0 gives 3; a plain text message at 1 would give no value.
    for (size_t i = static_cast<size_t>(index) + 1; i < messages.size(); ++i) {
        const Json& m = messages[i];
        if (esNotaDeVozReproducible(m)) return static_cast<int>(i);
        if (!m.is_object()) return std::nullopt;
        if (tipoEs(m, "system") || esVerdadero(m, "deleted")) continue;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> PasoDeCadena::id() const {
    if (!nota) return std::nullopt;
    const auto it = nota->find("id");
    if (it == nota->end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// 7.5 gives 8 and "12" gives 12, while "abc", NaN or a missing field fall through to 10. The
// rounding needs a finite number, hence the isfinite test.
int PasoDeCadena::duracion() const {
    if (nota) {
        const auto it = nota->find("duration");
        if (it != nota->end()) {
            if (it->is_number_integer()) return it->get<int>();
            if (it->is_number_float() && std::isfinite(it->get<double>()))
                return static_cast<int>(std::llround(it->get<double>()));
            if (it->is_string()) {
                bool ok = false;
                const int v = QString::fromStdString(it->get<std::string>()).toInt(&ok);
                if (ok) return v;
            }
        }
    }
    return 10;
}

CadenaDeNotas::CadenaDeNotas(SonidoDeTransicion* sonido) : sonido_(sonido) {}

CadenaDeNotas::~CadenaDeNotas() { pararSonido(); }

void CadenaDeNotas::pararSonido() {
    if (sonido_) sonido_->parar();
}

void CadenaDeNotas::empezo(const QString& chatId, const Json* nota) {
    // While seguir() is calling its player the flag is set, so that start belongs to the chain;
    // any other start makes a waiting step stale and stops its sound.
    if (!encadenando_) {
        ++generacion_;
        pararSonido();
    }
    chatActual_ = chatId;
    notaActual_ = nota ? std::make_shared<const Json>(*nota) : nullptr;
    cortada_ = false;
}

std::optional<PasoDeCadena> CadenaDeNotas::alTerminarSola(const QString& chatId, const Json& messages) {
    if (cortada_ || !chatActual_ || !notaActual_ || *chatActual_ != chatId) return std::nullopt;
    const auto siguiente = siguienteNotaEncadenable(messages, _ubicar(messages, *notaActual_));
    if (!siguiente) return std::nullopt;
    return PasoDeCadena{chatId, std::make_shared<const Json>(messages[static_cast<size_t>(*siguiente)])};
}

QCoro::Task<void> CadenaDeNotas::seguir(PasoDeCadena paso, Mensajes mensajes, Reproducir reproducir,
                                        SigueAbierto sigueAbierto) {
    // The coroutine can outlive this object, so it keeps a weak handle and tests it after the
    // sound, before it reads a member again.
    std::weak_ptr<int> vida = vida_;
    const uint64_t mia = ++generacion_;
    if (sonido_) {
        auto sonido = sonido_->reproducir();
        co_await std::move(sonido);
    }
    if (!vida.lock() || generacion_ != mia) co_return;
    if (sigueAbierto && !sigueAbierto(paso.chatId)) co_return;
    if (!paso.nota) co_return;
    // The list is fetched after the sound because messages may have come or gone meanwhile and
    // moved the note.
    const Json lista = mensajes ? mensajes() : Json::array();
    const int index = _ubicar(lista, *paso.nota);
    if (index < 0) co_return;
    encadenando_ = true;
    try {
        if (reproducir) reproducir(index, paso);
    } catch (...) {
        encadenando_ = false;
        throw;
    }
    encadenando_ = false;
}

void CadenaDeNotas::cortar() {
    ++generacion_;
    cortada_ = true;
    pararSonido();
}

// Overwrites the flag both ways: 0.98 sets it, and a later 0.5 clears it, even after cortar().
void CadenaDeNotas::salto(double fraccion) { cortada_ = fraccion >= 0.97; }

void CadenaDeNotas::cambioDeChat(const QString& chatId) {
    if (chatActual_ && notaActual_ && *chatActual_ != chatId) cortar();
}

int CadenaDeNotas::_ubicar(const Json& lista, const Json& nota) {
    if (!lista.is_array()) return -1;
    // Full equality also finds notes without a text id; the id pass below finds a note whose other
    // fields have changed since it was copied.
    for (size_t i = 0; i < lista.size(); ++i)
        if (lista[i] == nota) return static_cast<int>(i);
    if (!textoNoVacio(nota, "id")) return -1;
    const Json& id = nota.at("id");
    for (size_t i = 0; i < lista.size(); ++i) {
        const Json& m = lista[i];
        if (m.is_object()) {
            const auto it = m.find("id");
            if (it != m.end() && *it == id) return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace tolvan
