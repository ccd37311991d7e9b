// The game-text path without sockets, in MB/s: the framed bytes of
// "text_block" packets go into the client's real RPC channel (frames, CRC
// check, routing header, protobuf), its packet handler hands the text to the
// game session's tagged-text parser, which passes plain text to an ANSI
// display model over a scrollback text control model (colours, wrapping,
// the line store). The same reproducible flood as flood.sh (make_flood.py,
// seed 24), cut into packets of at most 4,096 bytes at line ends, read in
// pieces of 262,144 bytes as the socket loop reads them.
//
//   text_path_bench [MEGABYTES] [RUNS] [DEPTH]   (defaults: 20, 3, all four)
//
// DEPTH 0..3 measures one depth only (for a profile of that path).
// Each run measures four depths of the path, so the cost of each layer
// shows: frames and protobuf alone, then the tagged-text parser, then the
// ANSI interpreter, then the whole path into the scrollback. It then prints
// the scrollback's and the saved log's bytes per stored text line against
// the text bytes. MB/s counts 10^6 bytes of game text.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/ansi_display_model.h"
#include "display/textctrl_model.h"
#include "bench_textctrl.h"
#include "rpc/krk.h"
#include "rpc/proto/kest_client_rpc.pb.h"
#include "rpc/rpc_socket_channel.h"
#include "session/game_session.h"
#include "session/session_test_window.h"

namespace {

constexpr int32_t packet_bytes = 4096;
constexpr int32_t read_bytes = 262144;

std::string make_flood(int megabytes) {
    std::string command = std::string("python3 ") + ORMHOLD_SOURCE_DIR + "/bench/make_flood.py --seed 24 --bytes " +
                          std::to_string(static_cast<long long>(megabytes) * 1048576);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

// Bytes malloc has handed out: small blocks in its arenas and large ones mapped on their own.
size_t heap_in_use() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::unique_ptr<krk_key> make_key(const char* name, const krk_key* root) {
    auto key = std::make_unique<krk_key>();
    if (!krk::generate(key.get(), name, name, 1024)) return nullptr;
    if (root && !krk::certify(key.get(), root)) return nullptr;
    return key;
}

struct keys {
    std::unique_ptr<krk_key> root = make_key("bench-root", nullptr);
    std::unique_ptr<krk_key> server = make_key("bench-server", root.get());
    std::unique_ptr<krk_key> client = make_key("bench-client", root.get());
};

// Moves bytes both ways until neither side has anything to send.
void pump(kest_rpc_socket_channel& a, kest_rpc_socket_channel& b) {
    std::vector<uint8_t> buffer(1 << 20);
    for (bool moved = true; moved;) {
        moved = false;
        a.process();
        b.process();
        if (int32_t n = a.take_outgoing(buffer.data(), static_cast<int32_t>(buffer.size())); n > 0) {
            b.receive_bytes(buffer.data(), n);
            moved = true;
        }
        if (int32_t n = b.take_outgoing(buffer.data(), static_cast<int32_t>(buffer.size())); n > 0) {
            a.receive_bytes(buffer.data(), n);
            moved = true;
        }
    }
}

class bench_view : public kest_ansi_text_view {
public:
    explicit bench_view(kest_textctrl_model* control) : control_(control) {}
    void view_set_colors(uint32_t fg, uint32_t bg) override {
        if (control_) control_->set_colors(rgb(fg), rgb(bg));
    }
    void view_add_text(const char* text, int32_t length) override {
        if (control_) control_->add_text(text, static_cast<size_t>(length));
    }
    void view_clear_text() override {
        if (control_) control_->clear_text();
    }
    void view_show_last_line() override {}
    int32_t view_visible_rows() override { return 50; }

private:
    static kest_rgb rgb(uint32_t c) {
        return kest_rgb(static_cast<int32_t>(c >> 16), static_cast<int32_t>(c >> 8 & 0xff), static_cast<int32_t>(c & 0xff));
    }
    kest_textctrl_model* control_;
};

enum class depth { frames, tagged_text, ansi, scrollback };
const char* const depth_names[] = {"frames + protobuf", "+ tagged-text parser", "+ ANSI interpreter",
                                   "+ wrapping and scrollback"};

// The session's window, sending game text as deep as the run asks.
class bench_window : public session_test_window {
public:
    bench_window(depth d, kest_ansi_display_model* model) : depth_(d), model_(model) {}
    void clear_new_text_flags() override {
        if (model_) model_->new_text = false;
    }
    void write_output_text(const char* text, int32_t length) override {
        if (depth_ >= depth::ansi) model_->xdisplay_ansi_text(text, length);
    }
    void repaint_new_text() override {}

private:
    depth depth_;
    kest_ansi_display_model* model_;
};

// The client's "text_block" handler: the text to the game session (a copy of
// the real one, which reaches its session through a connected socket).
class bench_text_handler : public kest_rpc_channel_packet_handler<kest_client_rpc::text_block> {
public:
    bench_text_handler(depth d, kest_game_session& session)
        : kest_rpc_channel_packet_handler("text_block"), depth_(d), session_(session) {}
    void do_packet_handler(kest_rpc_channel_interface*, const kest_frameinfo&, kest_client_rpc::text_block& m) override {
        lines_received += std::count(m.text().begin(), m.text().end(), '\n');
        if (depth_ == depth::frames) return;
        session_.process_tagged_rx_text(reinterpret_cast<const uint8_t*>(m.text().data()),
                                        static_cast<int32_t>(m.text().size()));
    }

    int64_t lines_received = 0;

private:
    depth depth_;
    kest_game_session& session_;
};

struct run_result {
    double seconds = 0;      // wall clock
    double cpu_seconds = 0;  // this thread's processor time: what the path costs on a busy machine
    size_t scrollback_bytes = 0;
    size_t log_bytes = 0;
    size_t shown_bytes = 0;  // text as displayed: escapes and tags taken out
    size_t heap_bytes = 0;   // heap in use after the run, above what it was before it
    int64_t text_lines = 0;
    int64_t lines_received = 0;  // by the text handler: all of the flood's, or the run measured a failure
};

// The framed wire bytes of the flood as a server sends them.
std::string frame_flood(const keys& k, const std::string& flood) {
    kest_rpc_socket_channel server(k.server.get(), k.root.get(), kest_rpc_channel_base::mode_server);
    kest_rpc_socket_channel client(k.client.get(), k.root.get(), kest_rpc_channel_base::mode_client, "bench-server");
    pump(client, server);
    std::string wire;
    std::vector<uint8_t> buffer(1 << 20);
    for (size_t at = 0; at < flood.size();) {
        size_t length = std::min<size_t>(packet_bytes, flood.size() - at);
        if (at + length < flood.size()) {
            size_t line_end = flood.rfind('\n', at + length - 1);
            if (line_end != std::string::npos && line_end >= at) length = line_end + 1 - at;
        }
        kest_client_rpc::text_block block;
        block.set_text(flood.substr(at, length));
        server.channel_interface().tx_send_packet("text_block", block);
        server.process();
        while (int32_t n = server.take_outgoing(buffer.data(), static_cast<int32_t>(buffer.size())))
            wire.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n));
        at += length;
    }
    return wire;
}

run_result run_once(const keys& k, const std::string& wire, depth d) {
    // A fresh client channel, past its handshake with a server of its own, for each run.
    kest_rpc_socket_channel server(k.server.get(), k.root.get(), kest_rpc_channel_base::mode_server);
    kest_rpc_socket_channel client(k.client.get(), k.root.get(), kest_rpc_channel_base::mode_client, "bench-server");
    pump(client, server);
    if (!client.channel().established()) {
        fprintf(stderr, "handshake failed\n");
        exit(1);
    }
    // The wire bytes were framed by an earlier server channel: frames carry no
    // session state beyond the handshake, so any established client takes them.
    size_t heap_before = heap_in_use();
    auto control = d == depth::scrollback ? std::make_unique<bench_textctrl>() : nullptr;
    bench_view view(control.get());
    kest_ansi_display_model model(view);
    bench_window window(d, &model);
    kest_game_session session(window, window, "/dev/null");
    auto* handler = new bench_text_handler(d, session);  // the channel owns it
    client.channel_interface().register_packet_handler(handler);

    auto start = std::chrono::steady_clock::now();
    double cpu_start = thread_cpu_seconds();
    for (size_t at = 0; at < wire.size(); at += read_bytes) {
        size_t n = std::min<size_t>(read_bytes, wire.size() - at);
        client.receive_bytes(reinterpret_cast<const uint8_t*>(wire.data() + at), static_cast<int32_t>(n));
        client.process();
    }
    run_result result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpu_seconds = thread_cpu_seconds() - cpu_start;
    if (client.failure_string()) {
        fprintf(stderr, "channel failed: %s\n", client.failure_string());
        exit(1);
    }
    result.lines_received = handler->lines_received;
    if (control) {
        result.scrollback_bytes = control->memory_bytes();
        result.text_lines = control->text_lines();
    }
    result.heap_bytes = heap_in_use() - heap_before;
    FILE* sink = fopen("/dev/null", "w");
    model.write_plain_log(sink);  // flushes the last run into the log
    fclose(sink);
    result.log_bytes = model.render_list().memory_bytes();
    for (const kest_render_list_entry& entry : model.render_list()) result.shown_bytes += entry.text.size();
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int megabytes = argc > 1 ? atoi(argv[1]) : 20;
    int runs = argc > 2 ? atoi(argv[2]) : 3;
    int only_depth = argc > 3 ? std::clamp(atoi(argv[3]), 0, 3) : -1;
    std::string flood = make_flood(megabytes);
    if (flood.empty()) {
        fprintf(stderr, "could not make the flood (python3 %s/bench/make_flood.py)\n", ORMHOLD_SOURCE_DIR);
        return 1;
    }
    size_t lines = static_cast<size_t>(std::count(flood.begin(), flood.end(), '\n'));
    keys k;
    std::string wire = frame_flood(k, flood);
    printf("Flood: %zu bytes of text in %zu lines, %zu bytes framed\n", flood.size(), lines, wire.size());

    printf("MB/s per run, by wall clock and (in brackets) by the processor time of the thread:\n");
    run_result full;
    for (int d = 0; d < 4; d++) {
        if (only_depth >= 0 && d != only_depth) continue;
        std::vector<double> rates, cpu_rates;
        printf("%-28s", depth_names[d]);
        for (int r = 0; r < runs; r++) {
            run_result result = run_once(k, wire, static_cast<depth>(d));
            if (result.lines_received != static_cast<int64_t>(lines)) {
                fprintf(stderr, "\nonly %lld of the flood's %zu lines reached the text handler\n",
                        static_cast<long long>(result.lines_received), lines);
                return 1;
            }
            double megabytes_sent = static_cast<double>(flood.size()) / 1e6;
            rates.push_back(megabytes_sent / result.seconds);
            cpu_rates.push_back(megabytes_sent / result.cpu_seconds);
            printf(" %7.1f (%6.1f)", rates.back(), cpu_rates.back());
            fflush(stdout);
            if (d == 3) full = result;
        }
        printf("   median %.1f (%.1f) MB/s\n", median(rates), median(cpu_rates));
    }
    if (only_depth >= 0 && only_depth != 3) return 0;
    double per_line = static_cast<double>(lines);
    double shown = static_cast<double>(full.shown_bytes);
    printf("Text per line: %.1f bytes as sent, %.1f bytes as shown (colour codes taken out)\n",
           static_cast<double>(flood.size()) / per_line, shown / per_line);
    printf("Scrollback: %zu bytes for %lld text lines: %.1f bytes per stored line, %.2f x the shown text\n",
           full.scrollback_bytes, static_cast<long long>(full.text_lines),
           static_cast<double>(full.scrollback_bytes) / per_line, static_cast<double>(full.scrollback_bytes) / shown);
    printf("Saved log (render list): %zu bytes: %.1f bytes per line, %.2f x the shown text\n", full.log_bytes,
           static_cast<double>(full.log_bytes) / per_line, static_cast<double>(full.log_bytes) / shown);
    printf("Heap in use after the whole path (scrollback, saved log, session): %.1f MB, %.2f x the shown text\n",
           static_cast<double>(full.heap_bytes) / 1048576.0, static_cast<double>(full.heap_bytes) / shown);
    return 0;
}
