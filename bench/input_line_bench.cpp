// Typing into the command input line: what one key press costs with 100,
// 1,000, 5,000 and 7,000 characters already on the line. Keys go through the
// X server (XTest) into the real input field and the editor's model, and a
// key counts as done once its character is in the line and the toolkit has
// handled what it queued (layout and repaint). Run under a display
// (xvfb-run -a build/bench/input_line_bench).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/uiaction.h>

#include "app/command_line_editor.h"
#include "app/command_line_model.h"

namespace {

bool toolkit_started() {
    static bool started = [] {
        static int argc = 1;
        static char name[] = "input_line_bench";
        static char* argv[] = {name, nullptr};
        wxApp::SetInstance(new wxApp());
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return started;
}

void pump(int rounds) {
    for (int i = 0; i < rounds; ++i) wxTheApp->Yield(true);
}

void type_one_key(benchmark::State& state) {
    if (!toolkit_started()) {
        state.SkipWithError("no display");
        return;
    }
    // As big as the client's input line: three rows of the text font.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "input line", wxPoint(0, 0), wxSize(1000, 80));
    auto* editor = new kest_command_line_input(frame, "bench", std::make_unique<kest_command_line_model>());
    editor->SetSize(0, 0, 980, 48);
    frame->Show();
    editor->SetFocus();
    const auto length = static_cast<size_t>(state.range(0));
    wxUIActionSimulator keys;

    std::string line(length, 'a');
    for (size_t i = 7; i < length; i += 8) line[i] = ' ';  // words, as a player types them
    editor->ChangeValue(line);
    editor->SetInsertionPointEnd();
    pump(50);

    for (auto _ : state) {
        long before = editor->GetLastPosition();
        keys.Char('b');
        while (editor->GetLastPosition() == before) wxTheApp->Yield(true);
        pump(2);
    }
    state.counters["line_length"] = static_cast<double>(editor->GetLastPosition());
    frame->Destroy();
    pump(10);
}

}  // namespace

// CPU time is what a key costs the client; real time adds the X round trip.
BENCHMARK(type_one_key)->Arg(100)->Arg(1000)->Arg(5000)->Arg(7000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
