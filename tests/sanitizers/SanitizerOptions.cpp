// The sanitizer runtimes' default options, linked into every executable of a sanitizer build.
// Options given in the environment (ASAN_OPTIONS and the like) still override these.

#define KELVO_SUPPRESSIONS(file) "suppressions=" KELVO_SANITIZER_SUPPRESSIONS "/" file

extern "C"
{
    const char* __asan_default_options()
    {
        return "detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:"
               "check_initialization_order=1:detect_invalid_pointer_pairs=0";
    }

    const char* __lsan_default_options()
    {
        return KELVO_SUPPRESSIONS ("lsan.supp");
    }

    const char* __ubsan_default_options()
    {
        return "print_stacktrace=1:halt_on_error=1:" KELVO_SUPPRESSIONS ("ubsan.supp");
    }

    const char* __tsan_default_options()
    {
        return "halt_on_error=1:second_deadlock_stack=1:history_size=4:" KELVO_SUPPRESSIONS ("tsan.supp");
    }
}
