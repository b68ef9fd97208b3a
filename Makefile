# The two commands of the README:
#   make run   installs what is missing, builds the two programs and their resources (not the
#              tests), and starts velmora32 on the default archive
#   make test  installs what is missing, builds, and runs every test, the journeys once more on
#              an archive of 10,000 documents among them (as make journeys-large); the server
#              tests must run: a private PostgreSQL cluster that cannot start fails them
#              (VELMORA_SERVER_TESTS=required) instead of skipping them
#   make journeys-large
#              builds, makes an archive of 10,000 documents with tools/make-archive once (kept in
#              $(BUILD)/journeys-large/archivio, made again when missing or made by another
#              make-archive: the mark archivio.fatto beside it holds the fingerprint of the
#              sources that made it), and runs the journeys on their own copies of it
#   make sanitize
#              builds the programs and the tests with AddressSanitizer and UndefinedBehaviorSanitizer
#              in a build folder of their own ($(BUILD)-sanitize) and runs every test there, with
#              time limits four times as long; a report from any program of ours (a test, or a
#              program a test starts) fails it and is printed at the end (the reports are kept in
#              $(BUILD)-sanitize/reports). Leaks are not looked for: Qt and the libraries below it
#              keep memory to the end on purpose.
#   make install [PREFIX=DIR]
#              builds the programs and installs them, with the desktop entry, the icons and the
#              viewer's D-Bus service file, under PREFIX (default ~/.local); the layout is told
#              in cmake/Install.cmake
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= $(HOME)/.local

.PHONY: deps configure build run install test sanitize journeys-large journeys-large-run bench format clean

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DVELMORA_BUILD_TESTS=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target velmora_program
	$(BUILD)/bin/velmora32

install: configure
	cmake --build $(BUILD) -j $(JOBS) --target velmora_program velmora_desktop_icons
	cmake --install $(BUILD) --prefix $(PREFIX)

test: build
	cd $(BUILD) && VELMORA_SERVER_TESTS=required QT_QPA_PLATFORM=offscreen dbus-run-session -- ctest -j $(JOBS) --output-on-failure --timeout 600
	$(MAKE) --no-print-directory journeys-large-run

SANITIZE = $(BUILD)-sanitize
SANITIZE_REPORTS = $(abspath $(SANITIZE))/reports

sanitize: deps
	cmake -S . -B $(SANITIZE) -G Ninja -DVELMORA_BUILD_TESTS=ON -DVELMORA_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	@rm -rf $(SANITIZE_REPORTS) && mkdir -p $(SANITIZE_REPORTS)
	@cd $(SANITIZE) && \
	ASAN_OPTIONS=log_path=$(SANITIZE_REPORTS)/asan:detect_leaks=0:check_initialization_order=1 \
	UBSAN_OPTIONS=log_path=$(SANITIZE_REPORTS)/ubsan:print_stacktrace=1:halt_on_error=1 \
	VELMORA_SERVER_TESTS=required QT_QPA_PLATFORM=offscreen dbus-run-session -- ctest -j $(JOBS) --output-on-failure --timeout 2400; \
	status=$$?; \
	if [ -n "$$(ls -A $(SANITIZE_REPORTS))" ]; then \
	  for r in $(SANITIZE_REPORTS)/*; do echo "== $$r"; cat "$$r"; done; status=1; \
	else echo "sanitize: no reports"; fi; \
	exit $$status

# The archive's fingerprint: what decides its content (the make-archive program and the schema of
# a new archive).
LARGE = $(BUILD)/journeys-large
LARGE_SOURCES = tools/make-archive tools/popola/Popola.h tools/popola/Popola.cpp \
	tools/popola/main.cpp database/Schema.cpp

journeys-large: build
	$(MAKE) --no-print-directory journeys-large-run

journeys-large-run:
	@mkdir -p $(LARGE)
	@impronta=$$(cat $(LARGE_SOURCES) | sha256sum | cut -c1-16); \
	if [ "$$(cat $(LARGE)/archivio.fatto 2>/dev/null)" != "$$impronta" ]; then \
	  rm -rf $(LARGE)/archivio $(LARGE)/archivio.fatto && \
	  VELMORA_PROGRAM_DIR=$(abspath $(BUILD))/bin $(BUILD)/tools/popola/make-archive 10000 \
	    $(LARGE)/archivio && \
	  echo "$$impronta" > $(LARGE)/archivio.fatto; \
	fi
	cd $(BUILD) && VELMORA_JOURNEY_ARCHIVE=$(abspath $(LARGE))/archivio QT_QPA_PLATFORM=offscreen \
	  dbus-run-session -- ctest -j $(JOBS) -L journeys -E '_Server$$' --output-on-failure --timeout 600

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=ON
	cmake --build $(BUILD)-bench -j $(JOBS)

format:
	git ls-files -z '*.cpp' '*.h' | grep -zv -- '-fixture/' | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-sanitize
