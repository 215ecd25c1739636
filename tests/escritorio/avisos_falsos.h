/*
 * Stands in for the two interfaces the notifier talks to, so tests need neither a desktop service
 * nor a window. Public flags set beforehand choose the answers or failures, and the lists and
 * counters are read afterwards.
 */
#pragma once

// A notification facility and a window/tray environment for tests: they record what the
// notifier asked and can be told to refuse, fail or answer otherwise.

#include "features/escritorio/desktop_notifier.h"
#include "features/escritorio/servicio_de_avisos.h"

#include <QList>
#include <QMap>

#include <stdexcept>

namespace tolvan::test {

class AvisosFalsos : public ServicioDeAvisos {
public:
    struct Mostrado {
        int id;
        QString titulo, cuerpo;
        std::optional<QString> payload;
    };

    bool acepta = true;
    bool fallaAlIniciar = false;
    bool fallaAlMostrar = false;
    std::optional<IdentidadDeAvisos> identidad;
    QList<Mostrado> mostrados;       // every show, in order
    QMap<int, Mostrado> enPantalla;  // what is on screen now, by id
    QList<int> cancelados;
    int cancelacionesTotales = 0;

    QCoro::Task<bool> iniciar(IdentidadDeAvisos id) override {
        // Being in a coroutine, the exception is kept in the task and comes out when it is
        // awaited, not at the call. identidad then stays empty.
        if (fallaAlIniciar) throw std::runtime_error("sin servicio");
        identidad = id;
        co_return acepta;
    }
    QCoro::Task<void> mostrar(int id, QString titulo, QString cuerpo, std::optional<QString> payload) override {
        // Thrown before anything is recorded, so a failed show leaves both containers untouched.
        if (fallaAlMostrar) throw std::runtime_error("rechazado");
        mostrados.append({id, titulo, cuerpo, payload});
        enPantalla.insert(id, mostrados.back());
        co_return;
    }
    QCoro::Task<void> cancelar(int id) override {
        // Recorded even when that id is not on screen; the removal is then a no-op.
        cancelados.append(id);
        enPantalla.remove(id);
        co_return;
    }
    QCoro::Task<void> cancelarTodas() override {
        // Counted apart: cancelados does not receive the ids cleared here.
        ++cancelacionesTotales;
        enPantalla.clear();
        co_return;
    }
    void hacerClic(const QString& payload) { Q_EMIT clic(payload); }
};

class EntornoFalso : public EntornoDelNotificador {
public:
    bool enfocada = false;
    bool visible = true;
    bool preguntaFalla = false;
    int vecesMostrada = 0;
    QStringList iconos;

    bool ventanaEnfocada() override {
        // A plain function, unlike the tasks above, so this reaches the caller at once.
        if (preguntaFalla) throw std::runtime_error("sin ventana");
        return enfocada;
    }
    bool ventanaVisible() override { return visible; }
    void mostrarYEnfocarVentana() override { ++vecesMostrada; }
    void iconoDeBandeja(const QString& recurso) override { iconos.append(recurso); }
};

}  // namespace tolvan::test
