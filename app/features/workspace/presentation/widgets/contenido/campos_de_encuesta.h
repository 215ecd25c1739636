#pragma once

// The option fields of the poll form, without widgets: their identity keys, their texts and
// the rules that keep two to twelve of them with an empty "+ Agregar" slot last while fewer
// than twelve exist. The form mirrors this list with one row per field.

#include <QString>
#include <QStringList>

#include <vector>

namespace tolvan {

class CamposDeEncuesta {
public:
    static constexpr int kMinimo = 2;
    static constexpr int kMaximo = 12;

    struct Campo {
        QString clave;  // "encuesta-opcion-" and a serial that only grows
        QString texto;
        bool vacio() const { return texto.trimmed().isEmpty(); }
    };

    // What sits at the right end of a field.
    enum class Control { ninguno, arrastrar, quitar };

    // Two empty fields.
    CamposDeEncuesta();

    const std::vector<Campo>& campos() const { return campos_; }
    int size() const { return static_cast<int>(campos_.size()); }
    QStringList textos() const;
    int indiceDe(const QString& clave) const;

    // The text of a field changed: typing into the last field adds an empty one below it
    // while fewer than twelve exist. True when a field was added.
    bool alEscribir(const QString& clave, const QString& texto);
    // The focus left a field: an empty field that is not the last collapses while more than
    // two exist. True when it was removed.
    bool alSalir(const QString& clave);
    // Removes a field and puts back the empty slot at the end and the two-field minimum.
    void quitar(const QString& clave);
    // A dragged field dropped: `hacia` counts positions before the field is taken out. The
    // last empty field then goes back to the end.
    void reordenar(int desde, int hacia);

    Control controlDe(int indice) const;

private:
    void sumar();

    std::vector<Campo> campos_;
    int siguienteClave_ = 0;
};

}  // namespace tolvan
