#pragma once
// The library's two shared search dialogs: one instance of each, created at start-up after the
// data module (their queries run on Global_Library->DBXConnection) and destroyed by LibExit.

#include "C_PesquisaGlobal7.h"
#include "C_PesquisaGlobal7Report.h"

class QObject;

// The single-choice dialog; null before CriaPesquisasGlobais and after DestroiPesquisasGlobais.
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;
// The multi-select dialog; null before CriaPesquisasGlobais and after DestroiPesquisasGlobais.
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

// Creates the single-choice dialog and then the multi-select one. Global_Library must exist.
// Owner: the window that owns them, when it is a widget; in every case they are handed to the
// library's application object (when one exists), which destroys them if nothing did before.
void CriaPesquisasGlobais(QObject* Owner);

// Destroys the single-choice dialog and then the multi-select one, clearing each global before
// its object is destroyed. Safe to call more than once, and after their owner destroyed them.
void DestroiPesquisasGlobais();
