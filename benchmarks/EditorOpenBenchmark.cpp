// Opening the editor as a host does, up to its first full paint: the
// processor's createEditor, then every pixel of the 560 x 708 editor drawn
// once. The first opening of a process reads the font files; every later one
// must not (the counter "first_open_ms" is that first opening, for comparison).
// Runs without a display, in a temporary home whose update state records a
// check made just now, so no update request is made and no file of yours is
// touched.
#include "engine/PluginProcessor.h"
#include "update/UpdateState.h"
#include "support/TempFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{
    // The temporary home, removed when the process ends.
    struct TemporaryHome
    {
        TemporaryHome()
        {
            setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", dir.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryHome() { dir.deleteRecursively(); }

        const juce::File dir = TestSupport::makeTempFolder ("tct_editor_benchmark");
    };

    // The framework's GUI side, for the whole process.
    struct EditorWorld
    {
        EditorWorld()
        {
            Ltc::UpdateState::writeState (juce::Time::currentTimeMillis(), {});
            firstOpenMs = openAndPaint();
        }

        double openAndPaint()
        {
            const auto start = std::chrono::steady_clock::now();
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

            {
                juce::Graphics g (image);
                editor->paintEntireComponent (g, false);
            }

            const auto elapsed = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize (image.getPixelAt (280, 354));
            return elapsed;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<TessmarLTCGeneratorAudioProcessor> processor = std::make_unique<TessmarLTCGeneratorAudioProcessor>();
        double firstOpenMs = 0.0;
    };

    EditorWorld& world()
    {
        static TemporaryHome home;
        // Kept until the process ends: the faces are read once per process.
        static auto* w = new EditorWorld();
        return *w;
    }
}

static void BM_EditorOpenToFirstPaint (benchmark::State& state)
{
    auto& w = world();

    for (auto _ : state)
        state.SetIterationTime (w.openAndPaint() / 1000.0);

    state.counters["first_open_ms"] = w.firstOpenMs;
}

BENCHMARK (BM_EditorOpenToFirstPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (1.0);
