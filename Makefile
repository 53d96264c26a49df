# The same commands as ./tavo, for those who have make: `make test`, `make demo`, `make bench`.
.PHONY: test demo bench clean

test demo bench:
	./tavo $@

clean:
	rm -rf build
