#pragma once

// The state and rules of the drawing mode of the send-image composer, apart from its
// widgets: tools, the chosen colour, the selection, the drag in progress, and undo and redo.
// Positions arrive in canvas pixels; annotations are stored relative to the picture.

#include "core/media/anotaciones_imagen.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;

namespace tolvan {

enum class HerramientaMarca { lapiz, rectangulo, circulo, texto };

class EditorDeMarcas {
public:
    enum class Gesto { ninguno, dibujando, creando, moviendo, redimensionando };
    using Lista = std::vector<Anotacion>;
    // Asks for a label's text (empty `inicial` for a new one); answers with the text, or
    // nothing when cancelled, possibly later.
    using PedirTexto = std::function<void(const QString& inicial, std::function<void(std::optional<QString>)>)>;

    static constexpr double kTamanoMinimo = 0.01;
    static constexpr double kRadioDeManija = 20;

    explicit EditorDeMarcas(QColor colorPorDefecto);

    const Lista& marcas() const { return marcas_; }
    std::optional<size_t> elegida() const { return elegida_; }
    Gesto gesto() const { return gesto_; }
    HerramientaMarca herramienta() const { return herramienta_; }
    QColor colorActual() const { return color_.value_or(colorPorDefecto_); }
    bool puedeDeshacer() const { return !historial_.empty(); }
    bool puedeRehacer() const { return !porRehacer_.empty(); }

    void setHerramienta(HerramientaMarca herramienta) { herramienta_ = herramienta; }
    void setLienzo(QSizeF lienzo);
    void setPedirTexto(PedirTexto pedir) { pedirTexto_ = std::move(pedir); }

    void _alEmpezar(QPointF p);
    void _alMover(QPointF p);
    void _alTerminar();
    void _alTocar(QPointF p);
    void _deshacer();
    void _rehacerUltimo();
    void _elegirColor(const QColor& color);
    void _borrarElegida();
    // The key rules; true when the key was handled.
    bool _teclas(const QKeyEvent& evento);

private:
    QPointF _normal(QPointF p) const;
    std::optional<size_t> _marcaEn(QPointF p) const;
    bool _enManija(QPointF p);
    void _guardarHistorial();
    void _anularHistorial();
    // Edits that change the list end a running drag first, so that the drag never reaches
    // for an annotation that is no longer where it started.
    void terminarGesto();
    bool indiceValido(std::optional<size_t> i) const { return i && *i < marcas_.size(); }
    void ponerMarca(size_t i, Anotacion nueva);

    QColor colorPorDefecto_;
    Lista marcas_;
    std::vector<Lista> historial_;
    std::vector<Lista> porRehacer_;
    std::vector<Lista> porRehacerAntes_;
    HerramientaMarca herramienta_ = HerramientaMarca::lapiz;
    std::optional<QColor> color_;
    std::optional<size_t> elegida_;
    Gesto gesto_ = Gesto::ninguno;
    QPointF ultimoPunto_;
    QPointF ancla_;
    QSizeF lienzo_{1, 1};
    PedirTexto pedirTexto_;
    // Tells a late text answer that the editor is gone.
    std::shared_ptr<bool> vida_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
