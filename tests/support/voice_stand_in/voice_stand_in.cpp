// A stand-in for the offline voice pack's text-to-speech program. It takes the same twelve
// arguments, reads the text from standard input and writes a WAV file to --output_file. What it
// does beyond that is read from the "stand_in" object of the model's configuration (--config):
//
//   exit_code    exit code (0)
//   stderr       text written to standard error ("")
//   output       "speech" (espeak-ng, a tone when it is missing), "tone", "empty" or "none"
//   output_copy  file that also receives the bytes written to --output_file
//   delay_ms     sleep after writing the output, before exiting (0)
//   record       file that receives {"pid", "args", "stdin", "stdin_hex"} as JSON once the
//                input is read
//   await_file   wait until this file exists before writing the output; gives up after
//                await_ms (20000) with exit code 3
//   close_stdin  close standard input without reading it (false)
//   signal       end by this signal instead of exiting (0: none)
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kFlags[] = {"--model",        "--config",      "--output_file",
                              "--length_scale", "--espeak_data", "--tashkeel_model"};

void appendLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// About one second of a 440 Hz sine as 16-bit mono PCM, faded in and out.
std::string toneWav() {
    const std::uint32_t rate = 22050;
    const std::uint32_t samples = rate;
    std::string data;
    const int fade = static_cast<int>(rate / 50);
    for (std::uint32_t i = 0; i < samples; ++i) {
        double gain = 0.3;
        if (static_cast<int>(i) < fade) gain *= static_cast<double>(i) / fade;
        if (static_cast<int>(samples - i) < fade) gain *= static_cast<double>(samples - i) / fade;
        const double value = gain * std::sin(2.0 * M_PI * 440.0 * i / rate);
        appendLe(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
    }
    std::string wav = "RIFF";
    appendLe(wav, static_cast<std::uint32_t>(36 + data.size()), 4);
    wav += "WAVEfmt ";
    appendLe(wav, 16, 4);
    appendLe(wav, 1, 2);  // PCM
    appendLe(wav, 1, 2);  // mono
    appendLe(wav, rate, 4);
    appendLe(wav, rate * 2, 4);
    appendLe(wav, 2, 2);
    appendLe(wav, 16, 2);
    wav += "data";
    appendLe(wav, static_cast<std::uint32_t>(data.size()), 4);
    return wav + data;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Speaks `text` into `path` with espeak-ng, run directly (no shell) with the text on its input.
bool speak(const std::string& text, const std::string& path, double lengthScale) {
    const int speed = static_cast<int>(std::lround(175.0 / (lengthScale > 0 ? lengthScale : 1.0)));
    const std::string speedText = std::to_string(std::clamp(speed, 80, 450));
    int input[2];
    if (pipe(input) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        close(input[0]);
        close(input[1]);
        execlp("espeak-ng", "espeak-ng", "-w", path.c_str(), "-s", speedText.c_str(), "--stdin",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    std::signal(SIGPIPE, SIG_IGN);
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = write(input[1], data, left);
        if (n <= 0) break;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    close(input[1]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    std::error_code error;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::filesystem::file_size(path, error) > 44 && !error;
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xf]);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::map<std::string, std::string> values;
    bool wellFormed = args.size() == 12;
    for (std::size_t i = 0; wellFormed && i < 6; ++i) {
        wellFormed = args[2 * i] == kFlags[i];
        if (wellFormed) values[kFlags[i]] = args[2 * i + 1];
    }
    if (!wellFormed) {
        std::cerr << "usage: quorvel-voice-stand-in --model M --config C --output_file O "
                     "--length_scale S --espeak_data D --tashkeel_model T\n";
        return 2;
    }

    nlohmann::json config;
    {
        std::ifstream in(values["--config"]);
        config = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    }
    if (config.is_discarded()) {
        std::cerr << "cannot read model configuration " << values["--config"] << "\n";
        return 2;
    }
    const nlohmann::json behaviour = config.is_object()
                                         ? config.value("stand_in", nlohmann::json::object())
                                         : nlohmann::json::object();

    std::string text;
    if (behaviour.value("close_stdin", false)) {
        close(STDIN_FILENO);
    } else {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }

    const std::string record = behaviour.value("record", std::string());
    if (!record.empty()) {
        const nlohmann::json written = {{"pid", static_cast<long long>(getpid())},
                                        {"args", args},
                                        {"stdin", text},
                                        {"stdin_hex", hex(text)}};
        const std::string temp = record + ".part";
        writeFile(temp, written.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
        std::rename(temp.c_str(), record.c_str());
    }

    const std::string awaited = behaviour.value("await_file", std::string());
    if (!awaited.empty()) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(behaviour.value("await_ms", 20000));
        while (!std::filesystem::exists(awaited)) {
            if (std::chrono::steady_clock::now() > until) {
                std::cerr << "peer never started\n";
                return 3;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const std::string output = behaviour.value("output", std::string("speech"));
    const std::string& outputPath = values["--output_file"];
    if (output == "speech") {
        if (!speak(text, outputPath, std::atof(values["--length_scale"].c_str()))) {
            writeFile(outputPath, toneWav());
        }
    } else if (output == "tone") {
        writeFile(outputPath, toneWav());
    } else if (output == "empty") {
        writeFile(outputPath, std::string());
    }
    const std::string copy = behaviour.value("output_copy", std::string());
    if (!copy.empty() && std::filesystem::exists(outputPath)) {
        std::ifstream in(outputPath, std::ios::binary);
        writeFile(copy, std::string(std::istreambuf_iterator<char>(in), {}));
    }

    std::cerr << behaviour.value("stderr", std::string());
    std::cerr.flush();

    const int delay = behaviour.value("delay_ms", 0);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));

    const int signal = behaviour.value("signal", 0);
    if (signal > 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return behaviour.value("exit_code", 0);
}
