// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Our own declarations of the parts of the CLAP C ABI (version 1.2.7) that the plug-in and its
// test host use. A host reaches the module through these records alone, so every field order,
// type and constant string below must match the ABI exactly; the static_asserts at the end pin
// the sizes and offsets that x86_64 Linux hosts rely on. Names follow the ABI's own spelling so
// that they can be checked against its documentation line by line.

#include <cstddef>
#include <cstdint>

namespace ovk::clap
{
using clap_id = std::uint32_t;
// The all-ones 32-bit id, 4294967295; it marks an id field that refers to nothing.
inline constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Fixed char array lengths inside records such as clap_param_info and clap_audio_port_info, so
// changing either moves every later field; 256 bytes from offset 16 put module at 272 in
// clap_param_info.
inline constexpr std::size_t CLAP_NAME_SIZE = 256;
// Together with the 256-byte name, this 1024-byte array is why clap_param_info's min_value sits at
// 1296 (272 + 1024).
inline constexpr std::size_t CLAP_PATH_SIZE = 1024;

// Twelve bytes with no padding; because it leads clap_host, clap_plugin_descriptor and
// clap_plugin_entry, the pointer after it in each lands at 16 after four bytes of alignment
// padding.
struct clap_version_t
{
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};

// Major, minor and revision of the ABI these declarations follow, in clap_version_t's field order.
inline constexpr clap_version_t clapVersion { 1, 2, 7 };

//==============================================================================
// Host, plug-in, descriptor, factory and entry.

struct clap_host
{
    // Layout: clap_version 0 to 11, padding to 16, host_data 16, the four strings 24 to 48,
    // get_extension 56, the three request functions 64, 72 and 80, size 88, as the asserts at the
    // end pin.
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns an untyped pointer that the caller casts to the record named by extension_id, such
    // as clap_host_state for CLAP_EXT_STATE.
    const void* (*get_extension)(const clap_host* host, const char* extension_id);
    void (*request_restart)(const clap_host* host);
    void (*request_process)(const clap_host* host);
    void (*request_callback)(const clap_host* host);
};

struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features; // ends with a null entry
};

struct clap_process;

using clap_process_status = std::int32_t;
// Process results are plain int32 constants, not an enum, so the numbers 0 to 4 themselves cross
// the boundary and must not be renumbered.
inline constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
inline constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
inline constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
inline constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

// Offsets: desc 0, plugin_data 8, then ten function pointers from init at 16 in steps of 8, so
// process is the eighth at 72 and on_main_thread the tenth at 88, size 96.
struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    bool (*init)(const clap_plugin* plugin);
    void (*destroy)(const clap_plugin* plugin);
    // Receives the sample rate and the smallest and largest frame counts that later process calls
    // may bring.
    bool (*activate)(const clap_plugin* plugin,
                     double sample_rate,
                     std::uint32_t min_frames_count,
                     std::uint32_t max_frames_count);
    void (*deactivate)(const clap_plugin* plugin);
    bool (*start_processing)(const clap_plugin* plugin);
    void (*stop_processing)(const clap_plugin* plugin);
    void (*reset)(const clap_plugin* plugin);
    clap_process_status (*process)(const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension)(const clap_plugin* plugin, const char* id);
    void (*on_main_thread)(const clap_plugin* plugin);
};

// Passed to clap_plugin_entry::get_factory, whose untyped result is then read as a
// clap_plugin_factory.
inline constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

struct clap_plugin_factory
{
    std::uint32_t (*get_plugin_count)(const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor)(const clap_plugin_factory* factory,
                                                           std::uint32_t index);
    // create_plugin picks a plug-in by its descriptor's id string, not by the index
    // get_plugin_descriptor takes.
    const clap_plugin* (*create_plugin)(const clap_plugin_factory* factory,
                                        const clap_host* host,
                                        const char* plugin_id);
};

// Same leading version record as clap_host, so init sits at 16, deinit at 24 and get_factory at
// 32, giving 40 bytes.
struct clap_plugin_entry
{
    clap_version_t clap_version;
    bool (*init)(const char* plugin_path);
    void (*deinit)();
    const void* (*get_factory)(const char* factory_id);
};

//==============================================================================
// Events.

struct clap_event_header
{
    std::uint32_t size; // of the whole event, header included
    std::uint32_t time; // sample offset within the block
    std::uint16_t space_id;
    // type is read within space_id; the core numbers below hold only when space_id is
    // CLAP_CORE_EVENT_SPACE_ID.
    std::uint16_t type;
    std::uint32_t flags;
};

inline constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// Bits of clap_event_header::flags, combinable with bitwise or.
inline constexpr std::uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
inline constexpr std::uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

inline constexpr std::uint16_t CLAP_EVENT_NOTE_ON = 0;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_OFF = 1;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_CHOKE = 2;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_END = 3;
inline constexpr std::uint16_t CLAP_EVENT_NOTE_EXPRESSION = 4;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_VALUE = 5;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_MOD = 6;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
inline constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
inline constexpr std::uint16_t CLAP_EVENT_TRANSPORT = 9;
inline constexpr std::uint16_t CLAP_EVENT_MIDI = 10;
inline constexpr std::uint16_t CLAP_EVENT_MIDI_SYSEX = 11;
inline constexpr std::uint16_t CLAP_EVENT_MIDI2 = 12;

// Layout: header 0 to 15, param_id 16, four padding bytes so cookie is 8-aligned at 24, note_id
// 32, the three int16 fields at 36, 38 and 40, six padding bytes, value 48, size 56.
struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id; // -1 for every note
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value; // plain value
};

// Header plus id is 20 bytes with no tail padding, since no member needs more than 4-byte
// alignment.
struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

// Events are fetched with get at indices 0 to size() - 1; ctx carries the list's own data and
// reaches it through the list pointer each function receives.
struct clap_input_events
{
    void* ctx;
    std::uint32_t (*size)(const clap_input_events* list);
    const clap_event_header* (*get)(const clap_input_events* list, std::uint32_t index);
};

struct clap_output_events
{
    void* ctx;
    // The bool tells whether the list accepted the event.
    bool (*try_push)(const clap_output_events* list, const clap_event_header* event);
};

//==============================================================================
// Processing.

struct clap_audio_buffer
{
    // data32 or data64 points at channel_count channel pointers, and constant_mask has one bit per
    // channel. Layout: the two pointers at 0 and 8, channel_count 16, latency 20, constant_mask
    // 24, size 32.
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    std::uint64_t constant_mask;
};

struct clap_event_transport; // read by nobody here; only its address is passed

// Layout: steady_time 0, frames_count 8, four padding bytes, transport 16, the two buffer arrays
// 24 and 32, their counts 40 and 44, in_events 48, out_events 56, size 64.
struct clap_process
{
    std::int64_t steady_time;
    std::uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

//==============================================================================
// Streams and the state extension.

struct clap_istream
{
    // Opaque to the reader; read gets it back through the stream pointer it receives.
    void* ctx;
    // Returns the number of bytes read, 0 at the end of the stream, -1 on error.
    std::int64_t (*read)(const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    // Returns the number of bytes written, -1 on error.
    std::int64_t (*write)(const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

inline constexpr const char* CLAP_EXT_STATE = "clap.state";

// The plug-in's side of CLAP_EXT_STATE: two function pointers, 16 bytes; clap_host_state below
// holds one, 8 bytes.
struct clap_plugin_state
{
    bool (*save)(const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load)(const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state
{
    // Tells the host that the plug-in's state changed and should be saved again. Main thread.
    void (*mark_dirty)(const clap_host* host);
};

//==============================================================================
// Parameters.

inline constexpr const char* CLAP_EXT_PARAMS = "clap.params";

// Parameter flag bits; bits 6 to 9 and 11 to 14 have no name here, so flags built only from these
// constants leave them clear.
inline constexpr std::uint32_t CLAP_PARAM_IS_STEPPED = 1u << 0;
inline constexpr std::uint32_t CLAP_PARAM_IS_PERIODIC = 1u << 1;
inline constexpr std::uint32_t CLAP_PARAM_IS_HIDDEN = 1u << 2;
inline constexpr std::uint32_t CLAP_PARAM_IS_READONLY = 1u << 3;
inline constexpr std::uint32_t CLAP_PARAM_IS_BYPASS = 1u << 4;
inline constexpr std::uint32_t CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
inline constexpr std::uint32_t CLAP_PARAM_IS_MODULATABLE = 1u << 10;
inline constexpr std::uint32_t CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
inline constexpr std::uint32_t CLAP_PARAM_IS_ENUM = 1u << 16;

// Layout: id 0, flags 4, cookie 8, name 16 to 271, module 272 to 1295, then the three doubles at
// 1296, 1304 and 1312, size 1320, with no padding anywhere.
struct clap_param_info
{
    clap_id id;
    std::uint32_t flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    std::uint32_t (*count)(const clap_plugin* plugin);
    // get_info fills a caller-owned clap_param_info chosen by index, while get_value and the text
    // converters name a parameter by its clap_id.
    bool (*get_info)(const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* param_info);
    bool (*get_value)(const clap_plugin* plugin, clap_id param_id, double* out_value);
    // Writes the text into out_buffer, which holds out_buffer_capacity bytes.
    bool (*value_to_text)(const clap_plugin* plugin,
                          clap_id param_id,
                          double value,
                          char* out_buffer,
                          std::uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin* plugin,
                          clap_id param_id,
                          const char* param_value_text,
                          double* out_value);
    // Exchanges parameter events outside process, through input and output lists of the same types
    // clap_process carries.
    void (*flush)(const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

// Flags for clap_host_params::rescan, one bit each, combinable with bitwise or.
inline constexpr std::uint32_t CLAP_PARAM_RESCAN_VALUES = 1u << 0;
inline constexpr std::uint32_t CLAP_PARAM_RESCAN_TEXT = 1u << 1;
inline constexpr std::uint32_t CLAP_PARAM_RESCAN_INFO = 1u << 2;
inline constexpr std::uint32_t CLAP_PARAM_RESCAN_ALL = 1u << 3;

struct clap_host_params
{
    void (*rescan)(const clap_host* host, std::uint32_t flags);
    void (*clear)(const clap_host* host, clap_id param_id, std::uint32_t flags);
    void (*request_flush)(const clap_host* host);
};

//==============================================================================
// Audio and note ports, latency, tail.

inline constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
// Values for clap_audio_port_info::port_type.
inline constexpr const char* CLAP_PORT_MONO = "mono";
inline constexpr const char* CLAP_PORT_STEREO = "stereo";

inline constexpr std::uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;

// Layout: id 0, name 4 to 259, flags 260, channel_count 264, four padding bytes so port_type is
// 8-aligned at 272, in_place_pair 280, four tail padding bytes, size 288.
struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;
    // Id of the paired port for in-place processing, or CLAP_INVALID_ID when there is none.
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_audio_port_info* info);
};

inline constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";

// Three uint32 fields (12 bytes) and the 256-byte name give 268 bytes; with no member wider than 4
// bytes there is no padding.
struct clap_note_port_info
{
    clap_id id;
    std::uint32_t supported_dialects;
    std::uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports
{
    std::uint32_t (*count)(const clap_plugin* plugin, bool is_input);
    bool (*get)(const clap_plugin* plugin, std::uint32_t index, bool is_input, clap_note_port_info* info);
};

inline constexpr const char* CLAP_EXT_LATENCY = "clap.latency";

struct clap_plugin_latency
{
    std::uint32_t (*get)(const clap_plugin* plugin);
};

inline constexpr const char* CLAP_EXT_TAIL = "clap.tail";

struct clap_plugin_tail
{
    std::uint32_t (*get)(const clap_plugin* plugin);
};

//==============================================================================
// The editor window.

inline constexpr const char* CLAP_EXT_GUI = "clap.gui";
inline constexpr const char* CLAP_WINDOW_API_X11 = "x11";

// api names which union member holds the window, e.g. CLAP_WINDOW_API_X11 for x11.
struct clap_window
{
    const char* api;
    // Anonymous union at offset 8: every member is 8 bytes on LP64, where unsigned long is 64
    // bits, so the record is 16 bytes.
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

// Three bools at 0, 1 and 2, one padding byte, the two ratio fields at 4 and 8, size 12.
struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

// Fifteen function pointers and nothing else, hence the size check below as a multiple of
// sizeof(void*).
struct clap_plugin_gui
{
    bool (*is_api_supported)(const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin* plugin);
    bool (*set_scale)(const clap_plugin* plugin, double scale);
    bool (*get_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*can_resize)(const clap_plugin* plugin);
    bool (*get_resize_hints)(const clap_plugin* plugin, clap_gui_resize_hints* hints);
    bool (*adjust_size)(const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool (*set_size)(const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool (*set_parent)(const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient)(const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title)(const clap_plugin* plugin, const char* title);
    bool (*show)(const clap_plugin* plugin);
    bool (*hide)(const clap_plugin* plugin);
};

struct clap_host_gui
{
    void (*resize_hints_changed)(const clap_host* host);
    bool (*request_resize)(const clap_host* host, std::uint32_t width, std::uint32_t height);
    bool (*request_show)(const clap_host* host);
    bool (*request_hide)(const clap_host* host);
    void (*closed)(const clap_host* host, bool was_destroyed);
};

//==============================================================================
// The host's run loop: timers and file descriptors.

inline constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";

struct clap_plugin_timer_support
{
    void (*on_timer)(const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support
{
    // On success the host writes the new timer's id through timer_id; on_timer later receives that
    // id.
    bool (*register_timer)(const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host* host, clap_id timer_id);
};

inline constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";

// Bits for register_fd, modify_fd and on_fd, combinable with bitwise or.
inline constexpr std::uint32_t CLAP_POSIX_FD_READ = 1u << 0;
inline constexpr std::uint32_t CLAP_POSIX_FD_WRITE = 1u << 1;
inline constexpr std::uint32_t CLAP_POSIX_FD_ERROR = 1u << 2;

struct clap_plugin_posix_fd_support
{
    void (*on_fd)(const clap_plugin* plugin, int fd, std::uint32_t flags);
};

struct clap_host_posix_fd_support
{
    bool (*register_fd)(const clap_host* host, int fd, std::uint32_t flags);
    bool (*modify_fd)(const clap_host* host, int fd, std::uint32_t flags);
    bool (*unregister_fd)(const clap_host* host, int fd);
};

//==============================================================================
// The layout hosts build against (x86_64, LP64).

#if defined(__x86_64__)
static_assert(sizeof(clap_version_t) == 12);
// These checks compile only for x86_64, where pointers and unsigned long are 8 bytes; on other
// targets the records build without any layout check.
static_assert(sizeof(clap_host) == 88 && offsetof(clap_host, host_data) == 16
              && offsetof(clap_host, get_extension) == 56 && offsetof(clap_host, request_callback) == 80);
static_assert(sizeof(clap_plugin_descriptor) == 88 && offsetof(clap_plugin_descriptor, id) == 16
              && offsetof(clap_plugin_descriptor, features) == 80);
static_assert(sizeof(clap_plugin) == 96 && offsetof(clap_plugin, init) == 16
              && offsetof(clap_plugin, process) == 72 && offsetof(clap_plugin, on_main_thread) == 88);
static_assert(sizeof(clap_plugin_factory) == 24);
static_assert(sizeof(clap_plugin_entry) == 40 && offsetof(clap_plugin_entry, init) == 16
              && offsetof(clap_plugin_entry, get_factory) == 32);
static_assert(sizeof(clap_event_header) == 16 && offsetof(clap_event_header, space_id) == 8
              && offsetof(clap_event_header, type) == 10 && offsetof(clap_event_header, flags) == 12);
static_assert(sizeof(clap_event_param_value) == 56 && offsetof(clap_event_param_value, param_id) == 16
              && offsetof(clap_event_param_value, cookie) == 24 && offsetof(clap_event_param_value, note_id) == 32
              && offsetof(clap_event_param_value, port_index) == 36 && offsetof(clap_event_param_value, channel) == 38
              && offsetof(clap_event_param_value, key) == 40 && offsetof(clap_event_param_value, value) == 48);
static_assert(sizeof(clap_event_param_gesture) == 20 && offsetof(clap_event_param_gesture, param_id) == 16);
static_assert(sizeof(clap_input_events) == 24 && sizeof(clap_output_events) == 16);
static_assert(sizeof(clap_audio_buffer) == 32 && offsetof(clap_audio_buffer, channel_count) == 16
              && offsetof(clap_audio_buffer, constant_mask) == 24);
static_assert(sizeof(clap_process) == 64 && offsetof(clap_process, frames_count) == 8
              && offsetof(clap_process, transport) == 16 && offsetof(clap_process, audio_inputs_count) == 40
              && offsetof(clap_process, audio_outputs_count) == 44 && offsetof(clap_process, in_events) == 48
              && offsetof(clap_process, out_events) == 56);
static_assert(sizeof(clap_istream) == 16 && sizeof(clap_ostream) == 16);
static_assert(sizeof(clap_plugin_state) == 16 && sizeof(clap_host_state) == 8);
static_assert(sizeof(clap_param_info) == 1320 && offsetof(clap_param_info, cookie) == 8
              && offsetof(clap_param_info, name) == 16 && offsetof(clap_param_info, module) == 272
              && offsetof(clap_param_info, min_value) == 1296 && offsetof(clap_param_info, default_value) == 1312);
static_assert(sizeof(clap_plugin_params) == 48 && sizeof(clap_host_params) == 24);
static_assert(sizeof(clap_audio_port_info) == 288 && offsetof(clap_audio_port_info, flags) == 260
              && offsetof(clap_audio_port_info, channel_count) == 264
              && offsetof(clap_audio_port_info, port_type) == 272
              && offsetof(clap_audio_port_info, in_place_pair) == 280);
static_assert(sizeof(clap_note_port_info) == 268);
static_assert(sizeof(clap_window) == 16 && offsetof(clap_window, x11) == 8);
static_assert(sizeof(clap_gui_resize_hints) == 12 && offsetof(clap_gui_resize_hints, aspect_ratio_width) == 4);
// Checked in pointers rather than bytes: 120 and 40 bytes on x86_64.
static_assert(sizeof(clap_plugin_gui) == 15 * sizeof(void*) && sizeof(clap_host_gui) == 5 * sizeof(void*));
// Two and three function pointers: 16 and 24 bytes.
static_assert(sizeof(clap_host_timer_support) == 16 && sizeof(clap_host_posix_fd_support) == 24);
#endif
} // namespace ovk::clap
