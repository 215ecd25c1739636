/*
 * Turns pointer gestures, taps and keys into edits of a list of annotations, with undo and redo.
 * _alEmpezar picks the gesture and takes one snapshot, _alMover rewrites the mark in place, and
 * _alTerminar tidies or drops the result. Points arrive in canvas pixels and are stored as
 * fractions through _normal. The selection is an index into the list, so whatever replaces or
 * shortens the list must also clear it, and edits made outside a gesture first end the one in
 * progress.
 */
#include "core/media/editor_de_marcas.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace tolvan {

EditorDeMarcas::EditorDeMarcas(QColor colorPorDefecto) : colorPorDefecto_(colorPorDefecto) {}

// An empty size is ignored and the last good one kept, because _normal divides by it.
void EditorDeMarcas::setLienzo(QSizeF lienzo) {
    if (lienzo.width() > 0 && lienzo.height() > 0) lienzo_ = lienzo;
}

QPointF EditorDeMarcas::_normal(QPointF p) const { return {p.x() / lienzo_.width(), p.y() / lienzo_.height()}; }

// Searches from the last mark, the one painted on top. The decrement sits in the condition so that
// the unsigned index stops after 0.
std::optional<size_t> EditorDeMarcas::_marcaEn(QPointF p) const {
    for (size_t i = marcas_.size(); i-- > 0;) {
        if (tocaAnotacion(marcas_[i], p, lienzo_)) return i;
    }
    return std::nullopt;
}

// On a hit this also sets ancla_ to the opposite corner, which stays fixed during the resize:
// grabbing the top left anchors the bottom right. If several corners are in reach, the first in
// the list wins.
bool EditorDeMarcas::_enManija(QPointF p) {
    if (!indiceValido(elegida_) || !marcas_[*elegida_].comoFigura()) return false;
    const QRectF r = limitesEnPantalla(marcas_[*elegida_], lienzo_);
    const std::pair<QPointF, QPointF> pares[] = {{r.topLeft(), r.bottomRight()},
                                                 {r.topRight(), r.bottomLeft()},
                                                 {r.bottomLeft(), r.topRight()},
                                                 {r.bottomRight(), r.topLeft()}};
    for (const auto& [esquina, opuesta] : pares) {
        if (std::hypot(esquina.x() - p.x(), esquina.y() - p.y()) <= kRadioDeManija) {
            ancla_ = _normal(opuesta);
            return true;
        }
    }
    return false;
}

// Must run before the list changes, since it stores the whole list as it stands. A new edit
// empties the redo list, but a copy is put aside for _anularHistorial.
void EditorDeMarcas::_guardarHistorial() {
    historial_.push_back(marcas_);
    porRehacerAntes_ = porRehacer_;
    porRehacer_.clear();
}

// Takes back the latest _guardarHistorial as if the gesture had never begun, redo list included.
// Only one redo copy is kept, so this is valid only for the most recent snapshot.
void EditorDeMarcas::_anularHistorial() {
    if (historial_.empty()) return;
    marcas_ = std::move(historial_.back());
    historial_.pop_back();
    porRehacer_ = porRehacerAntes_;
}

void EditorDeMarcas::ponerMarca(size_t i, Anotacion nueva) {
    if (i < marcas_.size()) marcas_[i] = std::move(nueva);
}

void EditorDeMarcas::_alEmpezar(QPointF p) {
    ultimoPunto_ = p;
    if (herramienta_ == HerramientaMarca::lapiz) {
        _guardarHistorial();
        Trazo trazo;
        trazo.color = colorActual();
        trazo.puntos = {_normal(p)};
        marcas_.push_back(trazo);
        elegida_.reset();
        gesto_ = Gesto::dibujando;
        return;
    }
    // Handles are tried before marks because a rectangle's corner also counts as a hit on its
    // outline, which would start a move instead.
    if (_enManija(p)) {
        _guardarHistorial();
        gesto_ = Gesto::redimensionando;
        return;
    }
    if (const auto i = _marcaEn(p)) {
        _guardarHistorial();
        elegida_ = i;
        gesto_ = Gesto::moviendo;
        return;
    }
    // Dragging from an empty spot with the text tool does nothing; labels are created by _alTocar.
    if (herramienta_ == HerramientaMarca::texto) return;
    ancla_ = _normal(p);
    _guardarHistorial();
    Figura figura;
    figura.color = colorActual();
    figura.tipo = herramienta_ == HerramientaMarca::rectangulo ? TipoFigura::rectangulo : TipoFigura::circulo;
    figura.esquinaA = figura.esquinaB = ancla_;
    marcas_.push_back(figura);
    elegida_ = marcas_.size() - 1;
    gesto_ = Gesto::creando;
}

void EditorDeMarcas::_alMover(QPointF p) {
    // Only moving uses this step from the previous point: 100 to 120 on a canvas 400 wide shifts
    // the mark by 0.05. The other gestures use the absolute position.
    const QPointF delta = _normal(p) - _normal(ultimoPunto_);
    ultimoPunto_ = p;
    const bool hayUltima = !marcas_.empty();
    switch (gesto_) {
        case Gesto::dibujando:
            if (hayUltima && marcas_.back().comoTrazo())
                marcas_.back() = marcas_.back().comoTrazo()->conPunto(_normal(p));
            break;
        case Gesto::creando:
            if (hayUltima && marcas_.back().comoFigura()) {
                marcas_.back() = marcas_.back().comoFigura()->conRect(ancla_, _normal(p));
            }
            break;
        case Gesto::moviendo:
            if (indiceValido(elegida_)) ponerMarca(*elegida_, marcas_[*elegida_].movida(delta));
            break;
        case Gesto::redimensionando:
            if (indiceValido(elegida_) && marcas_[*elegida_].comoFigura()) {
                ponerMarca(*elegida_, marcas_[*elegida_].comoFigura()->conRect(ancla_, _normal(p)));
            }
            break;
        case Gesto::ninguno:
            break;
    }
}

void EditorDeMarcas::_alTerminar() {
    if (gesto_ == Gesto::creando) {
        const Figura* figura = marcas_.empty() ? nullptr : marcas_.back().comoFigura();
        const QRectF r = figura ? figura->rectOrdenado() : QRectF();
        // A new figure is dropped only when both sides are too small, so a long flat one stays.
        // Dropping it through _anularHistorial leaves no undo step behind a stray press.
        if (!figura || (r.width() < kTamanoMinimo && r.height() < kTamanoMinimo)) {
            _anularHistorial();
        } else {
            marcas_.back() = figura->conRect(r.topLeft(), r.bottomRight());
        }
        elegida_.reset();
    } else if (gesto_ == Gesto::redimensionando && indiceValido(elegida_) && marcas_[*elegida_].comoFigura()) {
        const Figura& figura = *marcas_[*elegida_].comoFigura();
        const QRectF r = figura.rectOrdenado();
        // A resized figure is never dropped; each side that is too short grows to the minimum,
        // right or down from the top left corner.
        const QPointF fin(r.left() + std::max(r.width(), kTamanoMinimo), r.top() + std::max(r.height(), kTamanoMinimo));
        ponerMarca(*elegida_, figura.conRect(r.topLeft(), fin));
    }
    gesto_ = Gesto::ninguno;
}

// Callers run this before they read the history or the selection, since ending a gesture can
// change both.
void EditorDeMarcas::terminarGesto() {
    if (gesto_ != Gesto::ninguno) _alTerminar();
}

void EditorDeMarcas::_alTocar(QPointF p) {
    const auto i = _marcaEn(p);
    switch (herramienta_) {
        case HerramientaMarca::texto: {
            if (!pedirTexto_) return;
            const bool esTexto = i && marcas_[*i].comoTexto();
            const QString inicial = esTexto ? marcas_[*i].comoTexto()->texto : QString();
            // The answer may come after the editor is gone, so the callback checks this before it
            // touches any member.
            const std::weak_ptr<bool> vida = vida_;
            const QPointF posicion = _normal(p);
            pedirTexto_(inicial, [this, vida, esTexto, indice = i, inicial, posicion](std::optional<QString> texto) {
                if (vida.expired() || !texto) return;
                const QString limpio = texto->trimmed();
                // A tap on a figure or an empty spot leads here and makes a new label; blank text
                // then adds neither a mark nor an undo step.
                if (!esTexto) {
                    if (limpio.isEmpty()) return;
                    terminarGesto();
                    _guardarHistorial();
                    TextoAnotado nuevo;
                    nuevo.color = colorActual();
                    nuevo.texto = limpio;
                    nuevo.posicion = posicion;
                    marcas_.push_back(nuevo);
                    elegida_.reset();
                    return;
                }
                // The label may have moved in the list while the dialog was open.
                if (!indiceValido(indice) || !marcas_[*indice].comoTexto() ||
                    marcas_[*indice].comoTexto()->texto != inicial) {
                    return;
                }
                terminarGesto();
                _guardarHistorial();
                // Clearing the text of an existing label deletes it, while a cancelled dialog has
                // already returned above.
                if (limpio.isEmpty()) {
                    marcas_.erase(marcas_.begin() + static_cast<std::ptrdiff_t>(*indice));
                    elegida_.reset();
                } else {
                    ponerMarca(*indice, marcas_[*indice].comoTexto()->conTexto(limpio));
                    elegida_ = indice;
                }
            });
            return;
        }
        case HerramientaMarca::lapiz: {
            _guardarHistorial();
            Trazo punto;
            punto.color = colorActual();
            punto.puntos = {_normal(p)};
            marcas_.push_back(punto);
            return;
        }
        case HerramientaMarca::rectangulo:
        case HerramientaMarca::circulo:
            // A tap on an empty spot gives no index and so deselects. Selection is not part of the
            // history, hence no snapshot.
            elegida_ = i;
            return;
    }
}

// With A and B in the history and C shown, undo shows B, leaves A in the history and puts C on the
// redo list.
void EditorDeMarcas::_deshacer() {
    terminarGesto();
    if (historial_.empty()) return;
    porRehacer_.push_back(marcas_);
    marcas_ = std::move(historial_.back());
    historial_.pop_back();
    elegida_.reset();
}

void EditorDeMarcas::_rehacerUltimo() {
    terminarGesto();
    if (porRehacer_.empty()) return;
    // Pushed directly, because _guardarHistorial would empty the redo list being walked.
    historial_.push_back(marcas_);
    marcas_ = std::move(porRehacer_.back());
    porRehacer_.pop_back();
    elegida_.reset();
}

void EditorDeMarcas::_elegirColor(const QColor& color) {
    color_ = color;
    if (!indiceValido(elegida_)) return;
    terminarGesto();
    // Checked again because ending the creation of a figure clears the selection; that figure then
    // keeps its old colour.
    if (!indiceValido(elegida_)) return;
    _guardarHistorial();
    ponerMarca(*elegida_, marcas_[*elegida_].conColor(color));
}

void EditorDeMarcas::_borrarElegida() {
    terminarGesto();
    if (!indiceValido(elegida_)) return;
    _guardarHistorial();
    marcas_.erase(marcas_.begin() + static_cast<std::ptrdiff_t>(*elegida_));
    elegida_.reset();
}

bool EditorDeMarcas::_teclas(const QKeyEvent& evento) {
    if (evento.type() != QEvent::KeyPress) return false;
    const int tecla = evento.key();
    const auto mods = evento.modifiers();
    // Without a selection these keys are not consumed, and the caller gets false.
    if ((tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace) && indiceValido(elegida_)) {
        _borrarElegida();
        return true;
    }
    // On macOS Qt reports Command as ControlModifier and the Control key as MetaModifier, so
    // either works with Z; Y below accepts only the former.
    const bool control = mods & (Qt::ControlModifier | Qt::MetaModifier);
    const bool mayusculas = mods & Qt::ShiftModifier;
    if (tecla == Qt::Key_Z && control) {
        if (mayusculas) {
            _rehacerUltimo();
        } else {
            _deshacer();
        }
        return true;
    }
    if (tecla == Qt::Key_Y && (mods & Qt::ControlModifier)) {
        _rehacerUltimo();
        return true;
    }
    return false;
}

}  // namespace tolvan
