function zor_demo(file)
  % Reads a FIFF file into a byte image, checks it with zor_core and lists
  % its tags: position, kind (with its FIFF name), type and size.
  fid = fopen(file, 'r');
  if fid < 0
    error('zor_demo:open', 'cannot open %s', file);
  end
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
  printf('%s: %d bytes\n', file, numel(B));
  if zor_core(1, B) ~= 1
    error('zor_demo:notFiff', '%s is not a FIFF file: it does not start with a file-identification tag', file);
  end
  [kind, type, size, next] = zor_core(7, B, numel(B));
  % The listing holds one column per tag; zeros follow the last tag. Tags lie
  % back to back: each position is the last one plus 16 plus the size.
  count = find(kind ~= 0 | type ~= 0 | size ~= 0, 1, 'last');
  if isempty(count)
    count = 0;
  end
  printf('FIFF file with %d tags\n', count);
  printf('%10s  %6s %-22s %5s %9s\n', 'position', 'kind', '', 'type', 'size');
  pos = 0;
  for k = 1:count
    printf('%10d  %6d %-22s %5d %9d\n', pos, kind(k), fiff_kind_name(kind(k)), type(k), size(k));
    pos = pos + 16 + double(size(k));
  end
  if pos < numel(B)
    printf('(the walk stopped at byte %d of %d: a corrupt or truncated tag)\n', pos, numel(B));
  end
end
